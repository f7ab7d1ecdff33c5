#include "uDevRenova.h"

#include "uDevRenovaRes.h"
#include "uPublic.h"
#include "uSettings.h"
#include "uStepPathBar.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <utility>

namespace {

QFont FormFont()
{
    QFont font(QStringLiteral("Tahoma"));
    // In pixels, like the fixed sizes of the form, so text and layout keep their proportion
    // whatever the font DPI.
    font.setPixelSize(16);
    return font;
}

} // namespace

TFrmDevRenova::TFrmDevRenova(QWidget* AOwner, std::shared_ptr<ISubject_Renova> APIRenovaSvr,
                             int AiWaitSeconds)
    : QWidget(AOwner, Qt::Dialog)
    , TRenovaAttempt(std::move(APIRenovaSvr), AiWaitSeconds)
{
    BuildForm();
    TimerGlb = new QTimer(this);
    TimerGlb->setObjectName(QStringLiteral("TimerGlb"));
    // The ticks only refresh the display: the time left comes from stopwatches, so a late tick
    // skips a number instead of stretching the count.
    TimerGlb->setInterval(1000);
    connect(TimerGlb, &QTimer::timeout, this, [this] { TimerGlbTimer(); });
    TimerGlb->start();
}

TFrmDevRenova::~TFrmDevRenova()
{
    // Waits for a notification that is reaching this dialog right now, before its widgets go.
    RenovaSvr()->UnregisterObserver(this);
}

void TFrmDevRenova::BuildForm()
{
    setObjectName(QStringLiteral("FrmDevRenova"));
    setWindowTitle(GetResString(resCptFwForm));
    setFont(FormFont());
    resize(580, 203);

    auto label = [this](const char* AName, const TResString& AText) {
        auto* widget = new QLabel(GetResString(AText), this);
        widget->setObjectName(QLatin1String(AName));
        return widget;
    };
    cxLabelDevMac = label("cxLabelDevMac", resCptcxLabelDevMac);
    cxLabelDevIp = label("cxLabelDevIp", resCptcxLabelDevIp);
    cxLabelLoIp = label("cxLabelLoIp", resCptcxLabelLoIp);
    cxLabelFile = label("cxLabelFile", resCptcxLabelFile);

    cxTextEditDevMac = new QLineEdit(this);
    cxTextEditDevMac->setObjectName(QStringLiteral("cxTextEditDevMac"));
    connect(cxTextEditDevMac, &QLineEdit::textChanged, this, [this](const QString& AText) {
        const QString upper = AText.toUpper();
        if (upper != AText) {
            const int cursor = cxTextEditDevMac->cursorPosition();
            cxTextEditDevMac->setText(upper);
            cxTextEditDevMac->setCursorPosition(cursor);
        }
    });
    cxTextEditDevIp = new QLineEdit(this);
    cxTextEditDevIp->setObjectName(QStringLiteral("cxTextEditDevIp"));
    cxComboBoxLoIp = new QComboBox(this);
    cxComboBoxLoIp->setObjectName(QStringLiteral("cxComboBoxLoIp"));
    cxComboBoxLoIp->setEditable(true);
    cxComboBoxLoIp->installEventFilter(this);
    cxComboBoxLoIp->lineEdit()->installEventFilter(this);

    cxButtonEditFile = new QLineEdit(this);
    cxButtonEditFile->setObjectName(QStringLiteral("cxButtonEditFile"));
    connect(cxButtonEditFile, &QLineEdit::textChanged, this,
            &TFrmDevRenova::cxButtonEditFilePropertiesChange);
    cxButtonEditFileButton = new QToolButton(this);
    cxButtonEditFileButton->setObjectName(QStringLiteral("cxButtonEditFileButton"));
    cxButtonEditFileButton->setText(QStringLiteral("..."));
    connect(cxButtonEditFileButton, &QToolButton::clicked, this,
            &TFrmDevRenova::cxButtonEditFilePropertiesButtonClick);

    cxCheckBoxNoChkMac = new QCheckBox(GetResString(resCptcxCheckBoxNoChkMac), this);
    cxCheckBoxNoChkMac->setObjectName(QStringLiteral("cxCheckBoxNoChkMac"));
    connect(cxCheckBoxNoChkMac, &QCheckBox::toggled, this, [this](bool AChecked) { SetNoChkMac(AChecked); });

    cxButtonStartUp = new QPushButton(GetResString(resCptcxButtonStartUp), this);
    cxButtonStartUp->setObjectName(QStringLiteral("cxButtonStartUp"));
    cxButtonStartUp->setFixedSize(114, 99);
    connect(cxButtonStartUp, &QPushButton::clicked, this, &TFrmDevRenova::cxButtonStartUpClick);

    lblServerFailure = new QLabel(this);
    lblServerFailure->setObjectName(QStringLiteral("lblServerFailure"));
    lblServerFailure->setWordWrap(true);
    lblServerFailure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblServerFailure->setStyleSheet(QStringLiteral("color: #b00020"));
    lblServerFailure->hide();

    RzPathBar1 = new TStepPathBar(3, this);
    RzPathBar1->setObjectName(QStringLiteral("RzPathBar1"));
    RzPathBar1->setToolTip(QString());
    for (int i = 0; i < StepCount; ++i)
        ShowStepName(i);

    auto* grid = new QGridLayout;
    grid->addWidget(cxLabelDevMac, 0, 0);
    grid->addWidget(cxTextEditDevMac, 0, 1, 1, 2);
    grid->addWidget(cxLabelDevIp, 1, 0);
    grid->addWidget(cxTextEditDevIp, 1, 1, 1, 2);
    grid->addWidget(cxLabelLoIp, 2, 0);
    grid->addWidget(cxComboBoxLoIp, 2, 1, 1, 2);
    grid->addWidget(cxLabelFile, 3, 0);
    grid->addWidget(cxButtonEditFile, 3, 1);
    grid->addWidget(cxButtonEditFileButton, 3, 2);
    grid->addWidget(cxButtonStartUp, 0, 3, 3, 1, Qt::AlignTop);
    grid->addWidget(cxCheckBoxNoChkMac, 3, 3);
    grid->setColumnStretch(1, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 8, 0, 0);
    grid->setContentsMargins(8, 0, 8, 0);
    outer->addLayout(grid);
    outer->addWidget(lblServerFailure);
    outer->addStretch();
    outer->addWidget(RzPathBar1);
}

void TFrmDevRenova::OnGui(std::function<void()> AJob)
{
    if (QThread::currentThread() == thread())
        return AJob();
    bool callQueued = false;
    {
        QMutexLocker lock(&FGuiJobsLock);
        callQueued = !FGuiJobs.empty();
        FGuiJobs.push_back(std::move(AJob));
    }
    // One queued call runs every job waiting when it comes, so a flood of answered requests queues
    // one call, not one per datagram. Called by name, so the queued call carries nothing made on this
    // thread: the jobs pass under the lock alone, where a thread sanitizer sees them handed over.
    if (!callQueued)
        QMetaObject::invokeMethod(this, "RunGuiJobs", Qt::QueuedConnection);
}

void TFrmDevRenova::RunGuiJobs()
{
    // Takes the whole list at once and runs it unlocked, so server threads can add jobs meanwhile.
    // With three jobs queued, the first call runs all three in order and the other two calls find
    // the list empty.
    std::vector<std::function<void()>> jobs;
    {
        QMutexLocker lock(&FGuiJobsLock);
        jobs.swap(FGuiJobs);
    }
    for (const std::function<void()>& job : jobs)
        job();
}

void TFrmDevRenova::StepShown(int AIndex, const QString& ACaption, bool AFailed, bool ACurrent)
{
    // Captured by value, because the job may run after the caller's caption is gone. FRunning is
    // touched only inside jobs and click handling, on the window's thread, and so needs no lock.
    OnGui([this, AIndex, ACaption, AFailed, ACurrent] {
        RzPathBar1->SetCaption(AIndex, ACaption);
        RzPathBar1->SetFailed(AIndex, AFailed);
        if (ACurrent)
            RzPathBar1->SetCurrent(AIndex);
        // A failed step is shown before the attempt ends.
        if (AFailed && FRunning)
            FRunning->sFailedStep = ACaption;
    });
}

void TFrmDevRenova::EnableChanged(bool AbEnable)
{
    // The button follows the latest state, whatever order queued calls arrive in.
    OnGui([this] {
        cxButtonStartUp->setEnabled(!bEnable());
        if (bEnable() || !FRunning)
            return;
        // Emptied before FOnEnded is called, so a second SetbEnable(false) for the same run finds
        // nothing to tell, and the callback may start something new.
        TEnd end = *std::exchange(FRunning, std::nullopt);
        end.bSucceeded = Succeeded();
        // A success outweighs a failed caption noted earlier in the run.
        if (end.bSucceeded)
            end.sFailedStep.clear();
        if (FOnEnded)
            FOnEnded(end);
    });
}

void TFrmDevRenova::ParamInit(const QString& AsFileName, const QString& AsMac, const QString& AsDevIp,
                              const QString& AsSvrIp, int AiBindingIndex)
{
    cxTextEditDevMac->setText(AsMac);
    cxTextEditDevIp->setText(AsDevIp);
    cxComboBoxLoIp->setEditText(AsSvrIp);
    cxButtonEditFile->setText(AsFileName);
    // setText emits nothing when the text is unchanged, such as an empty name in a fresh box, so
    // the tool tip is set by hand here.
    cxButtonEditFilePropertiesChange();
    // Keeps the binding index, which the start button later reads back through BindingIndex().
    TRenovaAttempt::ParamInit(AsFileName, AsMac, AsDevIp, AsSvrIp, AiBindingIndex);
    // toggled passes a change on to SetNoChkMac; without a change both sides already agree.
    if (IniRenova)
        cxCheckBoxNoChkMac->setChecked(IniRenova->RenovaChkMac);
}

void TFrmDevRenova::cxButtonStartUpClick()
{
    for (int i = 0; i < StepCount; ++i)
        ShowStepName(i);
    RzPathBar1->SetCurrent(0);
    lblServerFailure->hide();
    RenovaSvr()->RegisterObserver(this);
    QString why;
    if (!RenovaSvr()->GetbServerActive() && !RenovaSvr()->StartServer(&why)) {
        lblServerFailure->setText(GetResString(resServerNotStarted).arg(QString(why).replace("\r\n", "\n")));
        lblServerFailure->show();
        return;
    }
    const QString mac = cxTextEditDevMac->text().remove(QLatin1Char(' '));
    const QString file = cxButtonEditFile->text();
    if (!StartUp(file, mac, cxTextEditDevIp->text(), cxComboBoxLoIp->currentText(), BindingIndex())) {
        SetbEnable(false);
        return;
    }
    // Its end comes later, from the server's threads or the count-down.
    FRunning = TEnd{mac.toUpper(), cxTextEditDevIp->text(), file, false, QString()};
}

void TFrmDevRenova::cxButtonEditFilePropertiesButtonClick()
{
    const QString chosen =
        QFileDialog::getOpenFileName(this, QString(), cxButtonEditFile->text(), GetResString(resFwBinFilter));
    // Empty means the user cancelled, and the old name stays. Otherwise setText runs
    // cxButtonEditFilePropertiesChange through textChanged.
    if (!chosen.isEmpty())
        cxButtonEditFile->setText(QFileInfo(chosen).absoluteFilePath());
}

void TFrmDevRenova::cxButtonEditFilePropertiesChange()
{
    const QString text = cxButtonEditFile->text();
    // Runs at each keystroke, so half-typed names and folders end here and only the path of an
    // existing file reaches the settings.
    if (!QFileInfo(text).isFile()) {
        cxButtonEditFile->setToolTip(GetResString(resSpecifyCorrectFile));
        return;
    }
    if (IniRenova)
        IniRenova->RenovaPath = text;
    cxButtonEditFile->setToolTip(text);
}

void TFrmDevRenova::cxComboBoxLoIpMouseDown()
{
    // clear() and addItems() both alter the edit text, so what the user typed is saved and put
    // back around them.
    const QString typed = cxComboBoxLoIp->currentText();
    QStringList ips;
    GetLocalIPs(ips);
    cxComboBoxLoIp->clear();
    cxComboBoxLoIp->addItems(ips);
    cxComboBoxLoIp->setEditText(typed);
}

bool TFrmDevRenova::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The list is refreshed on the press, before the combo box handles it, so the list that drops
    // down shows the current addresses.
    if (AEvent->type() == QEvent::MouseButtonPress &&
        (AWatched == cxComboBoxLoIp || AWatched == cxComboBoxLoIp->lineEdit()))
        cxComboBoxLoIpMouseDown();
    // The event is passed on, not swallowed; otherwise the click would neither open the list nor
    // place the cursor.
    return QWidget::eventFilter(AWatched, AEvent);
}

void TFrmDevRenova::closeEvent(QCloseEvent* AEvent)
{
    // A running wait goes on counting on the hidden window until its time-out ends it.
    RenovaSvr()->UnregisterObserver(this);
    AEvent->accept();
}
