#include "uRenovaSvr.h"

#include "uNetRenovaRes.h"
#include "uPublic.h"
#include "uRichEditCtrl.h"
#include "uUdpBindingSet.h"
#include "uUdpPorts.h"
#include "uUdpSvr.h"

#include <QIODevice>
#include <future>
#include <mutex>

namespace {

const QString TftpWho = QStringLiteral("TFTP");

// AsFormat needs the markers %1 to %4, since each arg call fills the lowest one still left: local
// address, local port, peer address, peer port.
QString WhoText(const QString& AsFormat, const QString& AsLocalIP, quint16 AiLocalPort,
                const QString& AsPeerIP, quint16 AiPeerPort)
{
    return AsFormat.arg(AsLocalIP).arg(AiLocalPort).arg(AsPeerIP).arg(AiPeerPort);
}

// The last two texts go in with one arg call, so a file name that contains something like %1 is
// shown as it is and not filled in.
QString PeerLine(const TPeerInfo& APeer, const QString& AsWhat, const QString& AsDetail)
{
    return QStringLiteral("%1:%2 %3 %4").arg(APeer.PeerIP).arg(APeer.PeerPort).arg(AsWhat, AsDetail);
}

} // namespace

TRenovaSvr::TRenovaSvr()
    : FContext(new QObject)
    , IdUDPServer9(new TUdpBindingSet(WakeUpPort, false, FContext))
    , IdUDPServer67(new TUdpBindingSet(BootpServerPort, true, FContext))
    , IdTrivialFTPServer69(new TTftpServer(TftpPort, FContext))
{
    // Handlers are set before the thread starts, so no datagram can arrive while one is still
    // missing.
    FThread.setObjectName(QStringLiteral("RenovaSvr"));
    // The wake-up port only sends; what comes back to it is of no interest.
    IdUDPServer67->SetOnRead(
        [this](const QByteArray& AData, const TrSocketBinding& ABinding) { BootpIntake(AData, ABinding); });
    IdTrivialFTPServer69->SetOnUdpRead(
        [this](const QByteArray& AData, const TrSocketBinding& ABinding) { LogReceived(AData, ABinding); });
    IdTrivialFTPServer69->SetOnReadFile(
        [this](const QString& AsFileName, const TPeerInfo& APeer, bool& AGrant,
               std::unique_ptr<QIODevice>& AStream) { ReadFile(AsFileName, APeer, AGrant, AStream); });
    IdTrivialFTPServer69->SetOnTransferComplete(
        [this](bool ASuccess, const TPeerInfo& APeer) { TransferComplete(ASuccess, APeer); });
    IdTrivialFTPServer69->SetOnStatus(
        [this](const QString& AsText) { DoLog(AsText, ltHint, TftpWho, haAsc); });
    // A QObject takes its children along when it moves, so the sockets built above with FContext
    // as parent change thread here. FContext has no parent because an object with one cannot be
    // moved.
    FContext->moveToThread(&FThread);
    FThread.start();
}

TRenovaSvr::~TRenovaSvr()
{
    // The sockets must go on the thread they live on, and while its event loop still runs to take
    // the job. Deleting the TFTP server also waits for its transfer thread, so TransferComplete
    // cannot be called on this object afterwards.
    OnWorker([this] { delete FContext; });
    FThread.quit();
    FThread.wait();
}

void TRenovaSvr::OnWorker(const std::function<void()>& AJob)
{
    if (QThread::currentThread() == &FThread)
        return AJob();
    // Waited for through the standard library rather than a blocking queued call, whose wait is
    // hidden inside Qt: so a thread sanitizer sees that the job is over before the caller goes on.
    // The same for the way there: Qt's event queue hands the job over under a lock of its own, out of
    // the sanitizer's sight; this lock, taken on both sides, shows it what the caller wrote before.
    std::promise<void> done;
    std::mutex handOver;
    handOver.lock();
    handOver.unlock();
    QMetaObject::invokeMethod(
        FContext,
        [&] {
            handOver.lock();
            handOver.unlock();
            AJob();
            done.set_value();
        },
        Qt::QueuedConnection);
    done.get_future().wait();
}

// A new controller replaces the previous one, which is deleted here, so pointers obtained earlier
// from this method or LogCtrl become invalid.
TRichEditCtrl* TRenovaSvr::CreatLogCtrl(TLogSink* ARichEdit)
{
    QMutexLocker lock(&FLogLock);
    delete FLogCtrl.data();
    FLogCtrl = new TRichEditCtrl(ARichEdit, QString());
    FLogCtrl->SetHeadFilter({htLineType, htWhois, htTime});
    FLogCtrl->SetMsgFontSize(12);
    return FLogCtrl;
}

TRichEditCtrl* TRenovaSvr::LogCtrl() const
{
    QMutexLocker lock(&FLogLock);
    return FLogCtrl;
}

void TRenovaSvr::DoLog(const QString& AsMsg, TeLineType ALineType, const QString& AsWhois, THexAscType AHat)
{
    // Held through the write, so that CreatLogCtrl cannot free the controller under another thread.
    QMutexLocker lock(&FLogLock);
    // FLogCtrl is a QPointer and turns null when the controller is destroyed elsewhere; lines are
    // then dropped.
    if (!FLogCtrl)
        return;
    // The hex or text choice in AHat counts just for sent and received data; the other line types
    // are written with haUnknow.
    const bool isData =
        ALineType == ltTx || ALineType == ltRxOk || ALineType == ltRxErr || ALineType == ltRxOther;
    FLogCtrl->AddLine(AsMsg, ALineType, AsWhois, isData ? AHat : haUnknow, QString());
}

// Runs on the worker because the TFTP server reads its limits there when a request arrives.
void TRenovaSvr::SetTftpLimits(const TTftpLimits& ALimits)
{
    OnWorker([&] { IdTrivialFTPServer69->SetLimits(ALimits); });
}

// Compares the addresses in order, so the same ones in another order count as a change too. On the
// first call FIpLst is empty, so any address found makes it return true, while finding none
// returns false.
bool TRenovaSvr::IsIpChanged()
{
    bool changed = false;
    OnWorker([&] {
        QStringList ips;
        GetLocalIPs(ips);
        if (ips.join(u'\n') == FIpLst.join(u'\n'))
            return;
        // Stored before the test for an empty list: if the network goes away and comes back with
        // the same addresses, both calls report a change and the second one rebuilds the bindings.
        FIpLst = ips;
        changed = true;
        // With no address left the old bindings stay; opening them is then up to the system.
        if (ips.isEmpty())
            return;
        IdUDPServer9->SetAddresses(ips);
        IdUDPServer67->SetAddresses(ips);
        IdTrivialFTPServer69->Bindings().SetAddresses(ips);
    });
    return changed;
}

bool TRenovaSvr::IsPortFree(quint16 AiPort, QString* AsWhy)
{
    // Without a log controller the port is not looked up at all and counts as free.
    if (!LogCtrl())
        return true;
    const qint64 owner = IsPortUsedByProcess(AiPort);
    if (owner <= 0)
        return true;
    const QString why = QStringLiteral("%1\r\nPort: %2\r\nProcess ID: %3\r\nPath: %4")
                            .arg(GetResString(resPortBeOccupied), QString::number(AiPort),
                                 QString::number(owner), GetProcessPath(owner));
    DoLog(why, ltWarn, QString(), haUnknow);
    if (AsWhy)
        *AsWhy = why;
    return false;
}

// Ports are checked for other owners when the address list has changed; otherwise the sockets are
// activated at once. The first port found taken ends the job with started still false.
bool TRenovaSvr::StartServer(QString* AsWhy)
{
    bool started = false;
    OnWorker([&] {
        if (IsIpChanged())
            for (quint16 port : {WakeUpPort, BootpServerPort, TftpPort})
                if (!IsPortFree(port, AsWhy))
                    return;
        QString error;
        // The chain stops at the first set that fails, so error holds the reason of that one.
        started = IdUDPServer9->Activate(&error) && IdUDPServer67->Activate(&error) &&
                  IdTrivialFTPServer69->Bindings().Activate(&error);
        if (started)
            return;
        DoLog(error, ltWarn, QString(), haUnknow);
        if (AsWhy)
            *AsWhy = error;
    });
    return started;
}

void TRenovaSvr::StopServer()
{
    OnWorker([this] {
        IdUDPServer9->Deactivate();
        IdUDPServer67->Deactivate();
        IdTrivialFTPServer69->Bindings().Deactivate();
    });
}

// True when all three sets are active; one closed set is enough for false.
bool TRenovaSvr::GetbServerActive()
{
    bool active = false;
    OnWorker([&] {
        active =
            IdUDPServer9->Active() && IdUDPServer67->Active() && IdTrivialFTPServer69->Bindings().Active();
    });
    return active;
}

void TRenovaSvr::BindingSendBufTo(TUdpBindingSet& AServer, int AIndex, const QString& AsIP, quint16 APort,
                                  const QByteArray& ABuffer)
{
    // A datagram that was not sent leaves no line in the log.
    if (!AServer.SendTo(AIndex, QHostAddress(AsIP), APort, ABuffer))
        return;
    const TrSocketBinding local = AServer.Binding(AIndex);
    DoLog(BytesToHex(ABuffer, QStringLiteral(" ")), ltTx,
          WhoText(QStringLiteral("%1:%2 -> %3:%4"), local.IP, local.Port, AsIP, APort), haHex);
}

// An index outside the range means every binding. With three bindings, 0 to 2 pick one of them,
// while -1 or 3 sends the datagram three times, once from each local address.
void TRenovaSvr::SendBufTo(TUdpBindingSet& AServer, const QString& AsIP, quint16 APort,
                           const QByteArray& ABuffer, int AiBindingIndex)
{
    if (AiBindingIndex >= 0 && AiBindingIndex < AServer.BindingCount()) {
        BindingSendBufTo(AServer, AiBindingIndex, AsIP, APort, ABuffer);
        return;
    }
    for (int i = 0; i < AServer.BindingCount(); ++i)
        BindingSendBufTo(AServer, i, AsIP, APort, ABuffer);
}

// A text that is not a MAC address is ignored without a message. For a MAC of six bytes the
// datagram is 6 + 4 * 6 = 30 bytes long.
void TRenovaSvr::TurnToUpMode(const QString& AsMac, const QString& AsDevIp, int AiBindingIndex)
{
    if (!IsMacText(AsMac, QString()))
        return;
    const QByteArray mac = HexToBytes(AsMac);
    // Six bytes AA, then the MAC four times.
    QByteArray datagram(6, char(0xAA));
    for (int i = 0; i < 4; ++i)
        datagram += mac;
    OnWorker([&] { SendBufTo(*IdUDPServer9, AsDevIp, WakeUpPort, datagram, AiBindingIndex); });
}

void TRenovaSvr::RespondBootp(const QByteArray& ABuf, int AiBindingIndex)
{
    // A BOOTP client may not have an IP address yet, so the reply is broadcast to the client port,
    // and AiBindingIndex decides from which local address it leaves.
    const QString broadcast = QHostAddress(QHostAddress::Broadcast).toString();
    OnWorker([&] { SendBufTo(*IdUDPServer67, broadcast, BootpClientPort, ABuf, AiBindingIndex); });
}

void TRenovaSvr::LogReceived(const QByteArray& AData, const TrSocketBinding& ABinding)
{
    DoLog(BytesToHex(AData, QStringLiteral(" ")), ltRxOk,
          WhoText(QStringLiteral("[BOOTP] %1:%2 <- %3:%4"), ABinding.IP, ABinding.Port, ABinding.PeerIP,
                  ABinding.PeerPort),
          haHex);
}

// Everything received is logged, also what AcceptBootpRequest turns down; observers see just the
// accepted packets.
void TRenovaSvr::BootpIntake(const QByteArray& AData, const TrSocketBinding& ABinding)
{
    LogReceived(AData, ABinding);
    if (const auto packet = AcceptBootpRequest(AData))
        NotifyBootpPkt(*packet, ABinding);
}

// Observers get the peer but not the file name, which is merely logged. AGrant starts as false, so
// without an enabled observer that grants access and supplies a stream the TFTP server refuses the
// request.
void TRenovaSvr::ReadFile(const QString& AsFileName, const TPeerInfo& APeer, bool& AGrant,
                          std::unique_ptr<QIODevice>& AStream)
{
    DoLog(PeerLine(APeer, GetResString(resRequestFile), AsFileName), ltHint, TftpWho, haAsc);
    AGrant = false;
    NotifyReadFile(APeer, AGrant, AStream);
}

// Called on the TFTP server's transfer thread, or on the worker when a transfer fails while it is
// being started.
void TRenovaSvr::TransferComplete(bool ASuccess, const TPeerInfo& APeer)
{
    DoLog(PeerLine(APeer, GetResString(resRenova), GetResString(ASuccess ? resSuccess : resFailure)), ltHint,
          TftpWho, haAsc);
    NotifyTftpTransferComplete(ASuccess, APeer);
}

void TRenovaSvr::RegisterObserver(IObserver_Renova* AIObserver)
{
    QMutexLocker lock(&FObserversLock);
    // Null and repeated registrations are ignored, so an observer is told of each event once and a
    // single UnregisterObserver removes it.
    if (AIObserver && std::find(FObservers.begin(), FObservers.end(), AIObserver) == FObservers.end())
        FObservers.push_back(AIObserver);
}

// Removing the last observer stops the server. An unknown one returns early, so it cannot stop a
// server that never had observers.
void TRenovaSvr::UnregisterObserver(IObserver_Renova* AIObserver)
{
    bool nowEmpty = false;
    {
        QMutexLocker lock(&FObserversLock);
        const auto found = std::find(FObservers.begin(), FObservers.end(), AIObserver);
        if (found == FObservers.end())
            return;
        FObservers.erase(found);
        nowEmpty = FObservers.empty();
    }
    // Not under the lock: the worker may be waiting for it in a notification.
    if (nowEmpty)
        StopServer();
}

// Asks disabled observers as well, unlike the Notify methods, which skip them.
bool TRenovaSvr::ObserverDevIpExists(const QString& AsIp)
{
    QMutexLocker lock(&FObserversLock);
    for (IObserver_Renova* observer : FObservers)
        if (observer->GetDevIp() == AsIp)
            return true;
    return false;
}

// The loop walks FObservers itself, so a handler must leave the list as it is; other calls back
// into the server can take the recursive lock again on the same thread.
void TRenovaSvr::NotifyBootpPkt(const TBootpPacket& ABootpPkt, const TrSocketBinding& ABinding)
{
    QMutexLocker lock(&FObserversLock);
    for (IObserver_Renova* observer : FObservers)
        if (observer->bEnable())
            observer->HandleBootpPkt(ABootpPkt, ABinding);
}

// Enabled observers share one GrantAccess and one AStream in the order of registration, so a later
// one finds, and can replace, what an earlier one has set.
void TRenovaSvr::NotifyReadFile(const TPeerInfo& PeerInfo, bool& GrantAccess,
                                std::unique_ptr<QIODevice>& AStream)
{
    QMutexLocker lock(&FObserversLock);
    for (IObserver_Renova* observer : FObservers)
        if (observer->bEnable())
            observer->HandleReadFile(PeerInfo, GrantAccess, AStream);
}

void TRenovaSvr::NotifyTftpTransferComplete(bool Success, const TPeerInfo& PeerInfo)
{
    QMutexLocker lock(&FObserversLock);
    for (IObserver_Renova* observer : FObservers)
        if (observer->bEnable())
            observer->HandleTftpTransferComplete(Success, PeerInfo);
}
