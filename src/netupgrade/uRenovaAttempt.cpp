#include "uRenovaAttempt.h"

#include "uDevRenovaRes.h"
#include "uNetRenovaRes.h"
#include "uPublic.h"
#include "uSettings.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int TagSize = 4;

} // namespace

TRenovaAttempt::TRenovaAttempt(std::shared_ptr<ISubject_Renova> APIRenovaSvr, int AiWaitSeconds)
    : FiWaitSeconds(AiWaitSeconds)
    , FRenovaSvr(std::move(APIRenovaSvr))
{}

TRenovaAttempt::~TRenovaAttempt()
{
    // Waits for a notification that is reaching this attempt right now. A derived class whose hooks
    // a notification may call unregisters in its own destructor already.
    FRenovaSvr->UnregisterObserver(this);
}

bool TRenovaAttempt::IsFailure(TStepNews ANews)
{
    return ANews == TStepNews::TagMismatch || ANews == TStepNews::TimedOut ||
           ANews == TStepNews::TransferFailed;
}

QString TRenovaAttempt::StepCaption(int Index, const QString& AText)
{
    static const TResString* const names[] = {&resRenova1EnterState, &resRenova2VerifyInfo,
                                              &resRenova3TransferFile};
    return AText.isEmpty() ? GetResString(*names[Index])
                           : GetResString(*names[Index]) + QStringLiteral("(%1)").arg(AText);
}

void TRenovaAttempt::ShowStepName(int Index)
{
    if (Index >= 0 && Index < StepCount)
        StepShown(Index, StepCaption(Index, QString()), false, false);
}

void TRenovaAttempt::ShowStep(int Index, TStepNews ANews, const QString& AText)
{
    const QString caption = StepCaption(Index, AText);
    const bool failed = IsFailure(ANews);
    // The caption and the news first, so that whoever waits for the attempt's end finds the failed
    // step told; then the attempt ends, so that no later callback acts on it.
    StepShown(Index, caption, failed, true);
    StepNews(Index, ANews, caption);
    if (failed)
        SetbEnable(false);
}

QString TRenovaAttempt::GetDevIp() const
{
    QMutexLocker lock(&FLock);
    return FsDevIp;
}

bool TRenovaAttempt::bEnable() const
{
    QMutexLocker lock(&FLock);
    return FbEnable;
}

void TRenovaAttempt::SetbEnable(bool v)
{
    {
        QMutexLocker lock(&FLock);
        FbEnable = v;
        // Ending an attempt stops both waits under the same lock, so a later tick cannot time out
        // an attempt that is over.
        if (!v) {
            SwWaitBootp.Stop();
            SwWaitTftp.Stop();
        }
    }
    // Called with FLock released: a hook may ask bEnable() or Succeeded(), and QMutex is not
    // recursive, so calling it under the lock would deadlock.
    EnableChanged(v);
}

void TRenovaAttempt::SetImage(const QByteArray& AImage)
{
    QMutexLocker lock(&FLock);
    // QByteArray shares its bytes by reference count, so a stream already serving the former image
    // keeps it alive.
    FImage = AImage;
}

bool TRenovaAttempt::Succeeded() const
{
    QMutexLocker lock(&FLock);
    return FbSucceeded;
}

bool TRenovaAttempt::NoChkMac() const
{
    QMutexLocker lock(&FLock);
    return FbNoChkMac;
}

void TRenovaAttempt::SetNoChkMac(bool AValue)
{
    QMutexLocker lock(&FLock);
    FbNoChkMac = AValue;
}

int TRenovaAttempt::BindingIndex() const
{
    QMutexLocker lock(&FLock);
    return FiBindingIndex;
}

void TRenovaAttempt::ParamInit(const QString& AsFileName, const QString& AsMac, const QString& AsDevIp,
                               const QString& AsSvrIp, int AiBindingIndex)
{
    QMutexLocker lock(&FLock);
    FiBindingIndex = AiBindingIndex;
}

bool TRenovaAttempt::StartUp(const QString& AsFileName, const QString& AsMac, const QString& AsDevIp,
                             const QString& AsSvrIp, int AiBindingIndex)
{
    if (!IsMacText(AsMac, QString()) || !IsIPv4Text(AsDevIp) || !IsIPv4Text(AsSvrIp) ||
        !QFileInfo(AsFileName).isFile())
        return false;
    {
        QMutexLocker lock(&FLock);
        if (!FbEnable)
            FsDevIp.clear();
    }
    if (FRenovaSvr->ObserverDevIpExists(AsDevIp))
        return false;
    QFile file(AsFileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() < TagSize)
        return false;
    const QByteArray tag = file.read(TagSize);
    file.close();
    if (tag.size() != TagSize)
        return false;
    bool noChkMac;
    {
        QMutexLocker lock(&FLock);
        FsFileFlag = tag;
        FsFileName = AsFileName;
        FsDevMac = AsMac.toUpper();
        FsDevIp = AsDevIp;
        FsSvrIp = AsSvrIp;
        FiBindingIndex = AiBindingIndex;
        FbAnswered = false;
        FbOtherMacNoted = false;
        FTransferPorts.clear();
        FbSucceeded = false;
        // Armed before the wake-up leaves: a quick boot loader's request must find the attempt open.
        FbEnable = true;
        SwWaitBootp.Restart();
        SwWaitTftp.Stop();
        noChkMac = FbNoChkMac;
    }
    EnableChanged(true);
    FRenovaSvr->RegisterObserver(this);
    FRenovaSvr->TurnToUpMode(AsMac.toUpper(), AsDevIp, AiBindingIndex);
    if (IniRenova) {
        IniRenova->RenovaDevMac = AsMac;
        IniRenova->RenovaDevIp = AsDevIp;
        IniRenova->RenovaLoIp = AsSvrIp;
        IniRenova->RenovaPath = AsFileName;
        IniRenova->RenovaChkMac = noChkMac;
    }
    return true;
}

void TRenovaAttempt::HandleBootpPkt(const TBootpPacket& ABootpPkt, const TrSocketBinding& ABinding)
{
    // Only a boot loader without an address asks from 0.0.0.0:68.
    if (ABinding.PeerIP != QLatin1String("0.0.0.0") || ABinding.PeerPort != 68)
        return;
    QString devMac, devIp, svrIp;
    QByteArray tag;
    bool noChkMac;
    bool otherMac;
    bool otherMacNoted;
    {
        QMutexLocker lock(&FLock);
        if (!FbEnable)
            return;
        devMac = FsDevMac;
        devIp = FsDevIp;
        svrIp = FsSvrIp;
        tag = FsFileFlag;
        noChkMac = FbNoChkMac;
        otherMac = !noChkMac && ABootpPkt.MacText() != devMac;
        otherMacNoted = FbOtherMacNoted;
        FbOtherMacNoted = FbOtherMacNoted || otherMac;
    }
    if (otherMac) {
        // Another device may have asked; the wait goes on.
        if (!otherMacNoted)
            ShowStep(1, TStepNews::OtherMac, GetResString(resMacNotMatch));
        return;
    }
    if (ABootpPkt.Tag() != tag) {
        ShowStep(1, TStepNews::TagMismatch, GetResString(resFwTagNotMatch));
        return;
    }
    {
        QMutexLocker lock(&FLock);
        SwWaitBootp.Stop();
    }
    ShowStep(0, TStepNews::Done, GetResString(resSuccess));
    FRenovaSvr->RespondBootp(MakeBootpReply(ABootpPkt, devIp, svrIp).ArrByte(), ABinding.BindIndex);
    QMutexLocker lock(&FLock);
    FbAnswered = true;
    SwWaitTftp.Restart();
}

void TRenovaAttempt::HandleReadFile(const TPeerInfo& PeerInfo, bool& GrantAccess,
                                    std::unique_ptr<QIODevice>& AStream)
{
    QString fileName;
    QByteArray image;
    {
        QMutexLocker lock(&FLock);
        // Before the answer the device has no address to ask from: whoever asks is someone else.
        if (!FbEnable || !FbAnswered || PeerInfo.PeerIP != FsDevIp)
            return;
        fileName = FsFileName;
        image = FImage;
    }
    std::unique_ptr<QIODevice> file;
    if (image.isEmpty()) {
        auto onDisk = std::make_unique<QFile>(fileName);
        // A file of no more than its tag has nothing to serve; it is closed again here.
        if (!onDisk->open(QIODevice::ReadOnly) || onDisk->size() <= TagSize || !onDisk->seek(TagSize))
            return;
        file = std::move(onDisk);
    } else {
        // Shares the image's bytes; nothing is copied.
        auto inMemory = std::make_unique<QBuffer>();
        inMemory->setData(image);
        inMemory->open(QIODevice::ReadOnly);
        file = std::move(inMemory);
    }
    {
        QMutexLocker lock(&FLock);
        SwWaitBootp.Stop();
        SwWaitTftp.Stop();
        FTransferPorts.append(PeerInfo.PeerPort);
    }
    ShowStep(1, TStepNews::Done, GetResString(resSuccess));
    ShowStep(TransferStep, TStepNews::Transferring, GetResString(resPlsWait));
    AStream = std::move(file);
    GrantAccess = true;
}

void TRenovaAttempt::HandleTftpTransferComplete(bool Success, const TPeerInfo& PeerInfo)
{
    {
        QMutexLocker lock(&FLock);
        if (PeerInfo.PeerIP != FsDevIp || !FTransferPorts.removeOne(PeerInfo.PeerPort))
            return;
        // A transfer the device gave up for a newer one fails in the end; the newer one decides.
        if (!Success && !FTransferPorts.isEmpty())
            return;
        FbSucceeded = Success;
    }
    SetbEnable(false);
    if (Success)
        ShowStep(TransferStep, TStepNews::Done, GetResString(resSuccess));
    else
        ShowStep(TransferStep, TStepNews::TransferFailed, GetResString(resFailure));
}

void TRenovaAttempt::TimerGlbTimer()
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
            ShowStep(wait.Step, TStepNews::TimedOut,
                     QStringLiteral("%1%2s,%3")
                         .arg(GetResString(resOutTime))
                         .arg(FiWaitSeconds)
                         .arg(GetResString(resFailure)));
        else
            ShowStep(wait.Step, TStepNews::CountDown,
                     QStringLiteral("%1s,%2").arg(left).arg(GetResString(resPlsWaitMoment)));
    }
}
