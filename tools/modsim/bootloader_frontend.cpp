/*
 * Drives an FLoader state machine from socket and timer events: an accepted wake-up datagram leads
 * to a BOOTP request, a timer repeats it while the loader still asks for an address, and an
 * accepted reply stops the timer and begins the transfer. The loader's state decides what the
 * handlers may do, so wake-ups that come in the middle of an attempt are dropped. The fetch runs
 * to its end inside SendReadRequest, and no other handler of this object runs meanwhile.
 */
#include "bootloader_frontend.h"

#include "bootloader_fetch.h"
#include "bootloader_raw.h"

#include <QNetworkDatagram>
#include <QProcess>
#include <QUdpSocket>

namespace {

constexpr quint16 WakeUpPort = 9;
constexpr quint16 BootpServerPort = 67;
constexpr quint16 BootpClientPort = 68;
constexpr quint16 TftpPort = 69;

} // namespace

TBootLoaderFrontEnd::TBootLoaderFrontEnd(const TConfig& AConfig, QObject* AParent)
    : QObject(AParent)
    , FConfig(AConfig)
    , FLoader(AConfig.Loader)
    , FWakeUp(new QUdpSocket(this))
    , FBootpClient(new QUdpSocket(this))
{
    FBootpRepeat.setInterval(1000);
    connect(&FBootpRepeat, &QTimer::timeout, this, &TBootLoaderFrontEnd::SendBootpRequest);
}

// Connects the handlers only once both ports are bound. The || stops at the first bind that fails,
// so a bound FWakeUp means that the error is FBootpClient's. AsError is written only on failure.
bool TBootLoaderFrontEnd::Start(QString* AsError)
{
    // Several simulated modules may share one namespace and so port 68.
    if (!FWakeUp->bind(FConfig.Ip, WakeUpPort) ||
        !FBootpClient->bind(QHostAddress::AnyIPv4, BootpClientPort, QUdpSocket::ShareAddress)) {
        *AsError =
            FWakeUp->state() == QUdpSocket::BoundState ? FBootpClient->errorString() : FWakeUp->errorString();
        return false;
    }
    connect(FWakeUp, &QUdpSocket::readyRead, this, &TBootLoaderFrontEnd::ReadWakeUp);
    connect(FBootpClient, &QUdpSocket::readyRead, this, &TBootLoaderFrontEnd::ReadBootpReply);
    return true;
}

void TBootLoaderFrontEnd::ReadWakeUp()
{
    // Drained to the end, because QUdpSocket does not announce further datagrams while one is left
    // unread.
    while (FWakeUp->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = FWakeUp->receiveDatagram();
        if (FLoader.State() == TBootLoader::bsAskingAddress || FLoader.State() == TBootLoader::bsFetching)
            continue;
        if (!FLoader.WakeUp(datagram.data()))
            continue;
        emit Event(QStringLiteral("WAKE %1").arg(datagram.senderAddress().toString()));
        // The count starts anew, so each accepted wake-up has all of BootpTries to spend.
        FBootpSent = 0;
        SendBootpRequest();
        FBootpRepeat.start();
    }
}

void TBootLoaderFrontEnd::SendBootpRequest()
{
    // With 10 tries the requests go out at about 0 to 9 seconds; the tick at 10 seconds finds
    // FBootpSent at 10 and reports the failure, so the last request also gets its second to be
    // answered.
    if (FLoader.State() != TBootLoader::bsAskingAddress || FBootpSent >= FConfig.BootpTries) {
        FBootpRepeat.stop();
        if (FLoader.State() == TBootLoader::bsAskingAddress)
            emit Finished(false, QByteArray(), QStringLiteral("no BOOTP reply"));
        return;
    }
    // Counted before sending, so a send that fails uses up a try too; the timer then makes the
    // next one.
    ++FBootpSent;
    QString error;
    bool sent;
    if (FConfig.FromConfiguredAddress) {
        // Bound to Ip so that the request carries it as source; port 68 is shared because
        // FBootpClient holds it already.
        QUdpSocket socket;
        sent = socket.bind(FConfig.Ip, BootpClientPort, QUdpSocket::ShareAddress) &&
               socket.writeDatagram(FLoader.BootpRequest(), QHostAddress::Broadcast, BootpServerPort) > 0;
        error = socket.errorString();
    } else {
        sent = SendUnconfiguredBroadcast(FConfig.Interface,
                                         FConfig.Loader.RequestMac.isEmpty() ? FConfig.Loader.Mac
                                                                             : FConfig.Loader.RequestMac,
                                         BootpClientPort, BootpServerPort, FLoader.BootpRequest(), &error);
    }
    emit Event(sent ? QStringLiteral("BOOTP REQUEST %1").arg(FBootpSent)
                    : QStringLiteral("BOOTP SEND FAILED ") + error);
}

void TBootLoaderFrontEnd::ReadBootpReply()
{
    while (FBootpClient->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = FBootpClient->receiveDatagram();
        if (!FLoader.BootpReply(datagram.data()))
            continue;
        // Stopped before the transfer, which would otherwise be followed by a needless tick.
        FBootpRepeat.stop();
        emit Event(QStringLiteral("BOOTP REPLY %1 %2").arg(FLoader.YourIp(), FLoader.ServerIp()));
        StartTransfer();
    }
}

void TBootLoaderFrontEnd::StartTransfer()
{
    const QHostAddress yourIp(FLoader.YourIp());
    // Takes the address it was given, as the module does.
    if (yourIp != FConfig.Ip)
        QProcess::execute(QStringLiteral("ip"), {QStringLiteral("addr"), QStringLiteral("add"),
                                                 yourIp.toString() + QStringLiteral("/32"),
                                                 QStringLiteral("dev"), FConfig.Interface});
    FServer = QHostAddress(FLoader.ServerIp());
    if (FConfig.RepeatReadAfterMs <= 0)
        return SendReadRequest();
    delete FAbandoned;
    FAbandoned = new QUdpSocket(this);
    if (!FAbandoned->bind(yourIp, 0)) {
        emit Finished(false, QByteArray(), FAbandoned->errorString());
        return;
    }
    // Nothing is connected to this socket's readyRead, so answers to it stay unread, yet it stays
    // open and its port remains taken.
    FAbandoned->writeDatagram(FLoader.ReadRequest(), FServer, TftpPort);
    emit Event(QStringLiteral("TFTP READ LOST %1").arg(FAbandoned->localPort()));
    QTimer::singleShot(FConfig.RepeatReadAfterMs, this, &TBootLoaderFrontEnd::SendReadRequest);
}

void TBootLoaderFrontEnd::SendReadRequest()
{
    QString error;
    const bool fetched = FetchFirmware(
        FLoader, FServer, FConfig.AckDelayMs,
        [this](quint16 ALocalPort) { emit Event(QStringLiteral("TFTP READ %1").arg(ALocalPort)); }, &error);
    // Wake-ups sent while it fetched are lost, as a module that restarts after its upgrade loses them.
    while (FWakeUp->hasPendingDatagrams())
        FWakeUp->receiveDatagram();
    // A false return has its reason in error; a fetch that ran through can still end in bsFailed,
    // and then the loader holds the reason.
    if (!fetched)
        emit Finished(false, QByteArray(), error);
    else if (FLoader.State() == TBootLoader::bsDone)
        emit Finished(true, FLoader.Image(), QString());
    else if (FLoader.State() == TBootLoader::bsFailed)
        emit Finished(false, QByteArray(), FLoader.Failure());
}
