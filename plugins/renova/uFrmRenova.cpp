/*
 * Runs an external flash loader from a small tool window and judges the run by what the loader
 * prints. A press of the start button stops a running loader, checks model, port, file and
 * program, then starts the settle timer, whose time-out starts the process. Output lines come back
 * through DosCommand1NewLine, which turns them into log entries and FeStatus. When the process
 * ends, DosCommand1Terminated reads FeStatus as the verdict and passes it to OnEnded with the port
 * and file stored when the run was prepared.
 */
#include "uFrmRenova.h"

#include "uComPortComboBox.h"
#include "uFlashLoaderCommand.h"
#include "uFlashLoaderOutput.h"
#include "uFlashLoaderPath.h"
#include "uLoaderDevices.h"
#include "uLoaderRuntime.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Lets a port that was just closed settle before the loader opens it.
constexpr int PortSettleMs = 100;

QLabel* MakeLabel(const char* AsName, QWidget* AParent)
{
    auto* label = new QLabel(AParent);
    label->setObjectName(QLatin1String(AsName));
    return label;
}

} // namespace

TfrmRenova::TfrmRenova(const QString& AsAppPath, int AiSilenceLimitS, QWidget* AParent)
    : QWidget(AParent, Qt::Tool)
    , FsAppPath(AsAppPath)
    , Comm1(new QSerialPort(this))
    , DosCommand1(new TDosCommand(this))
    , tmrPortSettle(new QTimer(this))
{
    setObjectName(QStringLiteral("frmRenova"));
    setFont(QFont(QStringLiteral("Tahoma")));
    BuildControls();
    // The size has to be set before CentreOnMainWindow(), which uses the window's own rectangle.
    resize(629, 326);
    CentreOnMainWindow();

    AddHelpLines();
    QFont logFont = cxRichEditLog->font();
    logFont.setPointSize(10);
    cxRichEditLog->setFont(logFont);

    // Comm1 only tests whether the port opens, so this rate does not reach the loader, which gets
    // 115200 in its arguments.
    Comm1->setBaudRate(QSerialPort::Baud9600);
    Comm1->setFlowControl(QSerialPort::NoFlowControl);

    DosCommand1->SetInputToOutput(true);
    // A silence limit of 0 leaves the run without a time-out, as no limit from the beginning is
    // set here.
    DosCommand1->SetMaxTimeAfterLastOutput(AiSilenceLimitS);
    DosCommand1->OnNewLine = [this](const QString& AsLine, bool AbComplete) {
        DosCommand1NewLine(AsLine, AbComplete);
    };
    DosCommand1->OnTerminated = [this](TDosCommand::TeRunEnd, int) { DosCommand1Terminated(); };
    DosCommand1->OnTerminateProcess = [this](int AiSinceBeginning, int AiSinceLastOutput) {
        DosCommand1TerminateProcess(AiSinceBeginning, AiSinceLastOutput);
    };

    tmrPortSettle->setObjectName(QStringLiteral("tmrPortSettle"));
    tmrPortSettle->setSingleShot(true);
    // A coarse timer may be about 5 percent off and could end the 100 ms wait at 95 ms.
    tmrPortSettle->setTimerType(Qt::PreciseTimer);
    tmrPortSettle->setInterval(PortSettleMs);
    connect(tmrPortSettle, &QTimer::timeout, this, &TfrmRenova::PortSettled);

    // Stores FeStatus before TranslationChanged() reads it to write the status text again.
    SetStatus(sNoStart);
    // The window follows the program's language from its creation on.
    TranslationChanged();
    connect(&TResStringChanges::Instance(), &TResStringChanges::TranslationChanged, this,
            &TfrmRenova::TranslationChanged);
}

void TfrmRenova::BuildControls()
{
    cxLabelComNo = MakeLabel("cxLabelComNo", this);
    cxComboBoxComNo = new TComPortComboBox(this);
    cxComboBoxComNo->setObjectName(QStringLiteral("cxComboBoxComNo"));

    cxLabelChip = MakeLabel("cxLabelChip", this);
    cxComboBoxChip = new QComboBox(this);
    cxComboBoxChip->setObjectName(QStringLiteral("cxComboBoxChip"));
    cxComboBoxChip->setEditable(true);
    cxComboBoxChip->setInsertPolicy(QComboBox::NoInsert);
    cxComboBoxChip->addItems({QStringLiteral("Selka"), QStringLiteral("Mirra"), QStringLiteral("Tovi")});
    // Only the edit text changes; the current index stays on Selka, the first item added, so the
    // choice has to be read with currentText().
    cxComboBoxChip->setEditText(QStringLiteral("Mirra"));

    cxLabelFile = MakeLabel("cxLabelFile", this);
    cxButtonEditFile = new QLineEdit(this);
    cxButtonEditFile->setObjectName(QStringLiteral("cxButtonEditFile"));
    cxButtonEditFileButton = new QToolButton(this);
    cxButtonEditFileButton->setObjectName(QStringLiteral("cxButtonEditFileButton"));
    cxButtonEditFileButton->setText(QStringLiteral("..."));

    cxLabelDevIp = MakeLabel("cxLabelDevIp", this);
    cxTextEditRunFrom = new QLineEdit(QStringLiteral("8000"), this);
    cxTextEditRunFrom->setObjectName(QStringLiteral("cxTextEditRunFrom"));

    cxButtonStartUp = new QPushButton(this);
    cxButtonStartUp->setObjectName(QStringLiteral("cxButtonStartUp"));
    cxButtonStartUp->setFixedSize(121, 58);

    cxRichEditLog = new QPlainTextEdit(this);
    cxRichEditLog->setObjectName(QStringLiteral("cxRichEditLog"));
    cxRichEditLog->setReadOnly(true);
    cxRichEditLog->setFrameShape(QFrame::NoFrame);
    cxRichEditLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* clearLog = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete), cxRichEditLog);
    clearLog->setContext(Qt::WidgetShortcut);
    connect(clearLog, &QShortcut::activated, cxRichEditLog, &QPlainTextEdit::clear);

    dxStatusBar1 = new QStatusBar(this);
    dxStatusBar1->setObjectName(QStringLiteral("dxStatusBar1"));
    dxStatusBar1Panel = new QLabel(dxStatusBar1);
    dxStatusBar1Panel->setObjectName(QStringLiteral("dxStatusBar1Panel"));
    dxStatusBar1->addWidget(dxStatusBar1Panel, 1);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(cxButtonEditFile, 1);
    fileRow->addWidget(cxButtonEditFileButton);

    auto* inputs = new QGridLayout;
    inputs->addWidget(cxLabelComNo, 0, 0);
    inputs->addWidget(cxComboBoxComNo, 0, 1);
    inputs->addWidget(cxLabelChip, 0, 2);
    inputs->addWidget(cxComboBoxChip, 0, 3);
    inputs->addWidget(cxLabelDevIp, 0, 4);
    inputs->addWidget(cxTextEditRunFrom, 0, 5);
    inputs->addWidget(cxLabelFile, 1, 0);
    inputs->addLayout(fileRow, 1, 1, 1, 5);
    inputs->addWidget(cxButtonStartUp, 0, 6, 2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(inputs);
    layout->addWidget(cxRichEditLog, 1);
    layout->addWidget(dxStatusBar1);

    connect(cxButtonStartUp, &QPushButton::clicked, this, &TfrmRenova::cxButtonStartUpClick);
    connect(cxButtonEditFileButton, &QToolButton::clicked, this,
            &TfrmRenova::cxButtonEditFilePropertiesButtonClick);
    connect(cxButtonEditFile, &QLineEdit::textChanged, this, &TfrmRenova::cxButtonEditFilePropertiesChange);
}

void TfrmRenova::CentreOnMainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(widget) && widget->isVisible()) {
            // Puts centre on centre: at 629 by 326 rect().center() is (314, 162), so a main window
            // centred at (599, 499) gives a position of (285, 337).
            move(widget->geometry().center() - rect().center());
            return;
        }
    }
}

void TfrmRenova::AddHelpLines()
{
    const char* lines[] = {"【升级步骤】",
                           "1、按住[升级键], 给模块上电",
                           "2、选串口号,产品型号,固件",
                           "3、点升级按钮,等待完成",
                           "[Update Steps]",
                           "1.Please push [Reload] and repower",
                           "2.Select serial port ,product model and FW path",
                           "3.Push [Start Update] button"};
    for (const char* line : lines)
        AddLog(QString::fromUtf8(line));
}

void TfrmRenova::AddLog(const QString& AsText)
{
    QString text = AsText;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    cxRichEditLog->appendPlainText(text);
}

void TfrmRenova::SetStatus(const QString& AsText)
{
    dxStatusBar1Panel->setText(AsText);
}

void TfrmRenova::SetStatus(TeStatus AeStatus)
{
    // FeStatus is kept besides the text because DosCommand1Terminated judges by it and
    // TranslationChanged renders it again in the new language.
    FeStatus = AeStatus;
    SetStatus(GetResString(StatusResString(AeStatus)));
}

QString TfrmRenova::StatusText() const
{
    return dxStatusBar1Panel->text();
}

void TfrmRenova::TranslationChanged()
{
    // Override cursors are stacked, so a return added between here and the restore would leave the
    // wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setWindowTitle(GetResString(resCptRenovaForm));
    cxLabelComNo->setText(GetResString(resCptFwcxLabelComNo));
    cxLabelChip->setText(GetResString(resProductmodel));
    cxLabelFile->setText(GetResString(resCptFwcxLabelFirmPath));
    cxLabelDevIp->setText(GetResString(resCptFwcxLabelRunFrom));
    cxButtonStartUp->setText(GetResString(resCptFwcxButtonRenova));
    SetStatus(FeStatus);
    QApplication::restoreOverrideCursor();
}

void TfrmRenova::closeEvent(QCloseEvent* AEvent)
{
    // A run whose port is still settling never starts.
    if (tmrPortSettle->isActive()) {
        // The press had switched the button off, and with the timer stopped PortSettled will not
        // switch it on again.
        tmrPortSettle->stop();
        cxButtonStartUp->setEnabled(true);
        SetStatus(sNoStart);
    }
    // Outside the settle time a running loader is ended here; its OnTerminated still comes, so a
    // run without a verdict is logged and handed to OnEnded as failed.
    DosCommand1->Stop();
    AEvent->accept();
}

bool TfrmRenova::IsLoaderRunning() const
{
    // The settle time counts as running: the run is already prepared, although no process exists
    // yet.
    return tmrPortSettle->isActive() || DosCommand1->IsRunning();
}

void TfrmRenova::cxButtonStartUpClick()
{
    // The running loader goes first: it holds the serial port, which the port test would then
    // always find occupied.
    DosCommand1->Stop();
    // Cleared after Stop(), because the stopped run may still write lines to the log while it
    // ends.
    cxRichEditLog->clear();
    if (!ModelCanBeFlashed() || !PortCanBeOpened())
        return;
    const QString file = cxButtonEditFile->text();
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        AddLog(QString::fromUtf8("固件文件不存在\r\nFile does not exist"));
        return;
    }
    // PrepareLoader() comes last since it overwrites the run's port and file; Stop() above has by
    // then reported the previous run with its own.
    if (!EnsureLoaderRuntime(this, FsAppPath) || !PrepareLoader())
        return;
    // The port just tested settles on a timer before the loader opens it. The button is off
    // meanwhile, so that a second press cannot start a second run.
    cxButtonStartUp->setEnabled(false);
    SetStatus(sWait);
    tmrPortSettle->start();
}

bool TfrmRenova::ModelCanBeFlashed()
{
    const QString model = cxComboBoxChip->currentText();
    // The text may be typed by hand: a name unknown to LoaderDeviceName() is tested as a device
    // name itself.
    if (LoaderFlashesDevice(LoaderDeviceName(model)))
        return true;
    QStringList served;
    for (int i = 0; i < cxComboBoxChip->count(); ++i)
        if (LoaderFlashesDevice(LoaderDeviceName(cxComboBoxChip->itemText(i))))
            served << cxComboBoxChip->itemText(i);
    // The three texts go into one arg() call, which fills all places in a single pass, so a %
    // typed in the model is not taken for a place marker.
    AddLog(
        GetResString(resModelRefused).arg(model, LoaderDeviceName(model), served.join(QStringLiteral(", "))));
    SetStatus(sUnsupported);
    return false;
}

bool TfrmRenova::PortCanBeOpened()
{
    Comm1->setPortName(cxComboBoxComNo->currentText());
    if (!Comm1->open(QIODevice::ReadWrite)) {
        AddLog(Comm1->errorString());
        SetStatus(sCommErr);
        return false;
    }
    // The loader is another process and would find the port occupied while Comm1 holds it.
    Comm1->close();
    return true;
}

bool TfrmRenova::PrepareLoader()
{
    const QString program = FlashLoaderProgram(FsAppPath);
    if (!QFileInfo(program).isFile()) {
        AddLog(GetResString(resLoaderMissing).arg(QDir::toNativeSeparators(program)));
        SetStatus(sFail);
        return false;
    }
    // Copied now, so that OnEnded names the port and file of this run even if the fields are
    // edited meanwhile.
    FsRunPort = cxComboBoxComNo->currentText();
    FsRunFile = cxButtonEditFile->text();
    DosCommand1->SetCurrentDir(FsAppPath);
    DosCommand1->SetCommand(program, FlashLoaderArguments(FsRunPort, cxComboBoxChip->currentText(), FsRunFile,
                                                          cxTextEditRunFrom->text()));
    return true;
}

void TfrmRenova::PortSettled()
{
    cxButtonStartUp->setEnabled(true);
    // A program that cannot be started sends no finished signal, so DosCommand1Terminated does not
    // run and the failure is shown here.
    if (!DosCommand1->Execute()) {
        AddLog(GetResString(resLoaderNotStarted).arg(DosCommand1->ErrorString()));
        SetStatus(sFail);
    }
}

void TfrmRenova::cxButtonEditFilePropertiesButtonClick()
{
    const QString file = QFileDialog::getOpenFileName(this, QString(), cxButtonEditFile->text(),
                                                      GetResString(resFwFileFilter));
    if (!file.isEmpty())
        cxButtonEditFile->setText(QDir::toNativeSeparators(file));
}

void TfrmRenova::cxButtonEditFilePropertiesChange(const QString& AsText)
{
    cxButtonEditFile->setToolTip(AsText);
}

void TfrmRenova::DosCommand1NewLine(const QString& AsLine, bool AbComplete)
{
    // The same text comes again once its line is complete; reacting to the unfinished part too
    // could log and answer it twice.
    if (!AbComplete)
        return;
    for (const TrLoaderReaction& reaction : LoaderLineReactions(AsLine)) {
        if (!reaction.sLog.isEmpty())
            AddLog(reaction.sLog);
        // With several matching rows the last one in table order sets the status that stays.
        SetStatus(reaction.eStatus);
        // With the input echo switched on, SendLine() calls this method again with an empty line
        // before the loop goes on; the list being walked is a separate one for each call.
        if (reaction.bAnswerEmptyLine)
            DosCommand1->SendLine(QString());
    }
}

void TfrmRenova::DosCommand1Terminated()
{
    // Still waiting means no line gave a verdict: the module is not known to be flashed.
    if (FeStatus == sWait) {
        AddLog(GetResString(resLoaderNoResult));
        SetStatus(sFail);
    }
    if (!OnEnded)
        return;
    // The reason of the end and the exit code play no part: FeStatus, last set by an output line
    // or by the failure above, decides.
    const bool succeeded = FeStatus == sSucceed;
    // The reason text stays English whatever the window's language; it is empty on success.
    OnEnded(FsRunPort, FsRunFile, succeeded,
            succeeded ? QString() : QString::fromUtf8(StatusResString(FeStatus).english));
}

// Called before the kill, so it only logs; DosCommand1Terminated settles the status afterwards.
void TfrmRenova::DosCommand1TerminateProcess(int AiSinceBeginning, int AiSinceLastOutput)
{
    if (DosCommand1->MaxTimeAfterBeginning() > 0)
        AddLog(QStringLiteral("MaxTimeAfterBeginning : %1   SinceBeginning : %2")
                   .arg(DosCommand1->MaxTimeAfterBeginning())
                   .arg(AiSinceBeginning));
    if (DosCommand1->MaxTimeAfterLastOutput() > 0)
        AddLog(QStringLiteral("MaxTimeAfterLastOutput: %1   SinceLastOutput: %2")
                   .arg(DosCommand1->MaxTimeAfterLastOutput())
                   .arg(AiSinceLastOutput));
}
