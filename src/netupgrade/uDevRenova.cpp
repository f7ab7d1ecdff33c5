#include "uDevRenova.h"

#include "uDevRenovaRes.h"
#include "uPublic.h"
#include "uRenovaRes.h"
#include "uSettings.h"
#include "uStepPathBar.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int TagSize = 4;

QFont FormFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(16);
    return font;
}

} // namespace

TFrmDevRenova::TFrmDevRenova(QWidget* AOwner, std::shared_ptr<ISubject_Renova> APIRenovaSvr,
                             int AiWaitSeconds)
    : QWidget(AOwner, Qt::Dialog)
    , FiWaitSeconds(AiWaitSeconds)
    , FRenovaSvr(std::move(APIRenovaSvr))
{
    BuildForm();
    TimerGlb = new QTimer(this);
    TimerGlb->setObjectName(QStringLiteral("TimerGlb"));
    TimerGlb->setInterval(1000);
    connect(TimerGlb, &QTimer::timeout, this, &TFrmDevRenova::TimerGlbTimer);
    TimerGlb->start();
}

TFrmDevRenova::~TFrmDevRenova()
{
    // Waits for a notification that is reaching this dialog right now.
    FRenovaSvr->UnregisterObserver(this);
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
    connect(cxCheckBoxNoChkMac, &QCheckBox::toggled, this, [this](bool AChecked) {
        QMutexLocker lock(&FLock);
        FbNoChkMac = AChecked;
    });

    cxButtonStartUp = new QPushButton(GetResString(resCptcxButtonStartUp), this);
    cxButtonStartUp->setObjectName(QStringLiteral("cxButtonStartUp"));
    cxButtonStartUp->setFixedSize(114, 99);
    connect(cxButtonStartUp, &QPushButton::clicked, this, &TFrmDevRenova::cxButtonStartUpClick);

    RzPathBar1 = new TStepPathBar(3, this);
    RzPathBar1->setObjectName(QStringLiteral("RzPathBar1"));
    RzPathBar1->setToolTip(QString());
    for (int i = 0; i < 3; ++i)
        ShowStep(i, QString(), false);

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
    outer->addStretch();
    outer->addWidget(RzPathBar1);
}

void TFrmDevRenova::OnGui(std::function<void()> AJob)
{
    if (QThread::currentThread() == thread())
        AJob();
    else
        QMetaObject::invokeMethod(this, std::move(AJob), Qt::QueuedConnection);
}

void TFrmDevRenova::ShowStep(int Index, const QString& AText, bool AFailed)
{
    static const TResString* const names[] = {&resRenova1EnterState, &resRenova2VerifyInfo,
                                              &resRenova3TransferFile};
    if (Index < 0 || Index > 2)
        return;
    const QString caption = AText.isEmpty() ? GetResString(*names[Index])
                                            : GetResString(*names[Index]) + QStringLiteral("(%1)").arg(AText);
    // The attempt ends here and now, so that no later callback acts on it.
    if (AFailed)
        SetbEnable(false);
    const bool current = !AText.isEmpty();
    OnGui([this, Index, caption, AFailed, current] {
        RzPathBar1->SetCaption(Index, caption);
        RzPathBar1->SetFailed(Index, AFailed);
        if (current)
            RzPathBar1->SetCurrent(Index);
    });
}

QString TFrmDevRenova::GetDevIp() const
{
    QMutexLocker lock(&FLock);
    return FsDevIp;
}

bool TFrmDevRenova::bEnable() const
{
    QMutexLocker lock(&FLock);
    return FbEnable;
}

void TFrmDevRenova::SetbEnable(bool v)
{
    {
        QMutexLocker lock(&FLock);
        FbEnable = v;
        if (!v) {
            SwWaitBootp.Stop();
            SwWaitTftp.Stop();
        }
    }
    // The button follows the latest state, whatever order queued calls arrive in.
    OnGui([this] { cxButtonStartUp->setEnabled(!bEnable()); });
}

void TFrmDevRenova::ParamInit(const QString& AsFileName, const QString& AsMac, const QString& AsDevIp,
                              const QString& AsSvrIp, int AiBindingIndex)
{
    cxTextEditDevMac->setText(AsMac);
    cxTextEditDevIp->setText(AsDevIp);
    cxComboBoxLoIp->setEditText(AsSvrIp);
    cxButtonEditFile->setText(AsFileName);
    cxButtonEditFilePropertiesChange();
    {
        QMutexLocker lock(&FLock);
        FiBindingIndex = AiBindingIndex;
    }
    if (IniRenova)
        cxCheckBoxNoChkMac->setChecked(IniRenova->RenovaChkMac);
}

void TFrmDevRenova::cxButtonStartUpClick()
{
    for (int i = 0; i < 3; ++i)
        ShowStep(i, QString(), false);
    RzPathBar1->SetCurrent(0);
    FRenovaSvr->RegisterObserver(this);
    if (!FRenovaSvr->GetbServerActive() && !FRenovaSvr->StartServer())
        return; // the reason is in the main log
    int bindingIndex;
    {
        QMutexLocker lock(&FLock);
        bindingIndex = FiBindingIndex;
    }
    const QString mac = cxTextEditDevMac->text().remove(QLatin1Char(' '));
    if (!StartUp(cxButtonEditFile->text(), mac, cxTextEditDevIp->text(), cxComboBoxLoIp->currentText(),
                 bindingIndex))
        SetbEnable(false);
}

bool TFrmDevRenova::StartUp(const QString& AsFileName, const QString& AsMac, const QString& AsDevIp,
                            const QString& AsSvrIp, int AiBindingIndex)
{
    if (!IsMacText(AsMac, QString()) || !IsIPv4Text(AsDevIp) || !IsIPv4Text(AsSvrIp) ||
        !QFileInfo(AsFileName).isFile())
        return false;
    // This dialog counts too: a second attempt for the same device needs a fresh dialog.
    if (FRenovaSvr->ObserverDevIpExists(AsDevIp))
        return false;
    QFile file(AsFileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() < TagSize)
        return false;
    const QByteArray tag = file.read(TagSize);
    file.close();
    if (tag.size() != TagSize)
        return false;
    {
        QMutexLocker lock(&FLock);
        FsFileFlag = tag;
        FsFileName = AsFileName;
        FsDevMac = AsMac.toUpper();
        FsDevIp = AsDevIp;
        FsSvrIp = AsSvrIp;
        FiBindingIndex = AiBindingIndex;
        // Armed before the wake-up leaves: a quick boot loader's request must find the attempt open.
        FbEnable = true;
        SwWaitBootp.Restart();
        SwWaitTftp.Stop();
    }
    OnGui([this] { cxButtonStartUp->setEnabled(!bEnable()); });
    FRenovaSvr->RegisterObserver(this);
    FRenovaSvr->TurnToUpMode(AsMac.toUpper(), AsDevIp, AiBindingIndex);
    if (IniRenova) {
        IniRenova->RenovaDevMac = AsMac;
        IniRenova->RenovaDevIp = AsDevIp;
        IniRenova->RenovaLoIp = AsSvrIp;
        IniRenova->RenovaPath = AsFileName;
        IniRenova->RenovaChkMac = cxCheckBoxNoChkMac->isChecked();
    }
    return true;
}

void TFrmDevRenova::HandleBootpPkt(const TBootpPacket& ABootpPkt, const TrSocketBinding& ABinding)
{
    // Only a boot loader without an address asks from 0.0.0.0:68.
    if (ABinding.PeerIP != QLatin1String("0.0.0.0") || ABinding.PeerPort != 68)
        return;
    QString devMac, devIp, svrIp;
    QByteArray tag;
    bool noChkMac;
    {
        QMutexLocker lock(&FLock);
        if (!FbEnable)
            return;
        devMac = FsDevMac;
        devIp = FsDevIp;
        svrIp = FsSvrIp;
        tag = FsFileFlag;
        noChkMac = FbNoChkMac;
    }
    if (!noChkMac && ABootpPkt.MacText() != devMac) {
        // Another device may have asked; the wait goes on.
        ShowStep(1, GetResString(resMacNotMatch), false);
        return;
    }
    if (ABootpPkt.Tag() != tag) {
        ShowStep(1, GetResString(resFwTagNotMatch), true);
        return;
    }
    {
        QMutexLocker lock(&FLock);
        SwWaitBootp.Stop();
    }
    ShowStep(0, GetResString(resSuccess), false);
    FRenovaSvr->RespondBootp(MakeBootpReply(ABootpPkt, devIp, svrIp).ArrByte(), ABinding.BindIndex);
    QMutexLocker lock(&FLock);
    SwWaitTftp.Restart();
}

void TFrmDevRenova::HandleReadFile(const TPeerInfo& PeerInfo, bool& GrantAccess,
                                   std::unique_ptr<QIODevice>& AStream)
{
    QString fileName;
    {
        QMutexLocker lock(&FLock);
        if (!FbEnable || PeerInfo.PeerIP != FsDevIp)
            return;
        fileName = FsFileName;
    }
    auto file = std::make_unique<QFile>(fileName);
    // A file of no more than its tag has nothing to serve; it is closed again here.
    if (!file->open(QIODevice::ReadOnly) || file->size() <= TagSize || !file->seek(TagSize))
        return;
    {
        QMutexLocker lock(&FLock);
        SwWaitBootp.Stop();
        SwWaitTftp.Stop();
    }
    ShowStep(1, GetResString(resSuccess), false);
    ShowStep(2, GetResString(resPlsWait), false);
    AStream = std::move(file);
    GrantAccess = true;
}

void TFrmDevRenova::HandleTftpTransferComplete(bool Success, const TPeerInfo& PeerInfo)
{
    if (PeerInfo.PeerIP != GetDevIp())
        return;
    SetbEnable(false);
    ShowStep(2, GetResString(Success ? resSuccess : resFailure), !Success);
}

void TFrmDevRenova::TimerGlbTimer()
{
    struct Wait
    {
        TStopwatch& Watch;
        int Step;
    };
    for (const Wait& wait : {Wait{SwWaitBootp, 0}, Wait{SwWaitTftp, 1}}) {
        qint64 left;
        {
            QMutexLocker lock(&FLock);
            if (!wait.Watch.IsRunning())
                continue;
            left = FiWaitSeconds - wait.Watch.ElapsedSeconds();
            if (left < 0)
                wait.Watch.Stop();
        }
        if (left < 0)
            ShowStep(wait.Step,
                     QStringLiteral("%1%2s,%3")
                         .arg(GetResString(resOutTime))
                         .arg(FiWaitSeconds)
                         .arg(GetResString(resFailure)),
                     true);
        else
            ShowStep(wait.Step, QStringLiteral("%1s,%2").arg(left).arg(GetResString(resPlsWaitMoment)),
                     false);
    }
}

void TFrmDevRenova::cxButtonEditFilePropertiesButtonClick()
{
    const QString chosen = QFileDialog::getOpenFileName(this, QString(), cxButtonEditFile->text(),
                                                        QStringLiteral("Bin File (*.bin);;All File (*.*)"));
    if (!chosen.isEmpty())
        cxButtonEditFile->setText(QFileInfo(chosen).absoluteFilePath());
}

void TFrmDevRenova::cxButtonEditFilePropertiesChange()
{
    const QString text = cxButtonEditFile->text();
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
    const QString typed = cxComboBoxLoIp->currentText();
    QStringList ips;
    GetLocalIPs(ips);
    cxComboBoxLoIp->clear();
    cxComboBoxLoIp->addItems(ips);
    cxComboBoxLoIp->setEditText(typed);
}

bool TFrmDevRenova::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::MouseButtonPress &&
        (AWatched == cxComboBoxLoIp || AWatched == cxComboBoxLoIp->lineEdit()))
        cxComboBoxLoIpMouseDown();
    return QWidget::eventFilter(AWatched, AEvent);
}

void TFrmDevRenova::closeEvent(QCloseEvent* AEvent)
{
    // A running wait goes on counting on the hidden window until its time-out ends it.
    FRenovaSvr->UnregisterObserver(this);
    AEvent->accept();
}
