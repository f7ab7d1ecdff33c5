#include "uTftpServer.h"

#include <QDeadlineTimer>
#include <QIODevice>
#include <QThread>

namespace {

// How long the transfer thread sleeps at most before it looks for a stop request.
constexpr int StopCheckMs = 200;
// The most datagrams taken from one socket per wake; the rest wait for the next round.
constexpr int ReceiveBatch = 256;
// Clients send acknowledgements and errors; longer datagrams are cut to this.
constexpr int LongestClientDatagram = 516;

// Address and port take 32 and 16 bits, so each client has a key of its own: address 1 with port
// 69 gives 65536 + 69 = 65605.
quint64 PeerKey(quint32 AIp, quint16 APort)
{
    return (quint64(AIp) << 16) | APort;
}

QString PeerText(quint32 AIp, quint16 APort)
{
    return QStringLiteral("%1:%2").arg(QHostAddress(AIp).toString()).arg(APort);
}

// Taken from the reference clock of Qt's timers and not from the time of day, so deadlines are
// compared on one scale.
qint64 NowMs()
{
    return QDeadlineTimer::current().deadline();
}

// A transfer's answers, addressed to its client.
void AddressTo(quint32 APeerIp, quint16 APeerPort, TTftpTransfer::TDatagrams&& AAnswers,
               std::vector<TTftpDatagram>& AInto)
{
    for (QByteArray& answer : AAnswers)
        AInto.push_back({APeerIp, APeerPort, std::move(answer)});
}

// The thread's wake-up call: an empty datagram to a socket it waits on. No TFTP packet is empty, so
// the thread drops empty ones without an answer.
void WakeUp(TTftpSocket& AFrom, const TTftpSocket& ATo)
{
    AFrom.Send({{ATo.LocalIp(), ATo.Port(), QByteArray()}});
}

} // namespace

struct TTftpServer::TRunning
{
    // Transfer works on *Stream, so Stream must be declared first: it is then built before
    // Transfer and destroyed after it.
    TRunning(std::unique_ptr<QIODevice> AStream, const TTftpRequest& ARequest, const TTftpLimits& ALimits)
        : Stream(std::move(AStream))
        , Transfer(*Stream, ARequest, ALimits)
    {}

    std::unique_ptr<QIODevice> Stream;
    TTftpTransfer Transfer;
    TTftpSocket* Socket = nullptr;
    quint32 PeerIp = 0;
    quint16 PeerPort = 0;
    qint64 DeadlineMs = 0;   // when the time-out runs out without a datagram that moved it on
    quint64 Serial = 0;      // the order the transfers started in
    bool Moved = false;      // the client has answered it at least once
    bool Superseded = false; // given up for a newer request from the same address
};

// A copy of the outcome, so that it can be reported without the lock and after the transfer itself
// is gone.
struct TTftpServer::TFinished
{
    bool Success = false;
    quint32 PeerIp = 0;
    quint16 PeerPort = 0;
    QString Failure;
};

TTftpServer::TTftpServer(quint16 APort, QObject* AParent)
    : QObject(AParent)
    , FBindings(APort, false, this)
{
    FBindings.SetOnRead([this](const QByteArray& AData, const TrSocketBinding& ABinding) {
        // FOnUdpRead sees each datagram before it is judged, also those that Request leaves
        // unanswered.
        if (FOnUdpRead)
            FOnUdpRead(AData, ABinding);
        Request(AData, ABinding);
    });
}

TTftpServer::~TTftpServer()
{
    // No request may start a transfer while the rest is torn down.
    FBindings.Deactivate();
    {
        QMutexLocker lock(&FLock);
        // Set under the lock, so that Start cannot add a transfer afterwards. While FbPumping is
        // true FSockets has at least one entry, which sends the wake-up to itself.
        FbStop = true;
        if (FbPumping)
            WakeUp(*FSockets.front(), *FSockets.front());
    }
    // Waits without the lock, since the thread needs it to end its transfers. They are still
    // reported during this wait, as failed with "server stopped". A thread that has already
    // cleared FbPumping may not have returned yet, so it is waited for as well.
    if (FPump)
        FPump->wait();
}

int TTftpServer::RunningTransfers() const
{
    QMutexLocker lock(&FLock);
    return RunningHeld();
}

// The caller must hold FLock. Transfers already taken out of FRunning still count while their
// callbacks run, so zero means that these have returned.
int TTftpServer::RunningHeld() const
{
    return int(FRunning.size()) + FiReporting;
}

void TTftpServer::Request(const QByteArray& AData, const TrSocketBinding& ABinding)
{
    const quint16 opcode = TftpOpcode(AData);
    if (opcode != opRrq && opcode != opWrq)
        return; // stray datagrams get no answer, so the port cannot be used to reflect traffic
    const quint32 peerIp = QHostAddress(ABinding.PeerIP).toIPv4Address();
    const QString peer = PeerText(peerIp, ABinding.PeerPort);
    const auto request = ParseTftpRequest(AData);
    if (!request)
        return Refuse(ABinding, ecIllegalOperation, QStringLiteral("Illegal TFTP operation"),
                      QStringLiteral("%1 malformed request refused").arg(peer));
    if (request->Opcode == opWrq)
        return Refuse(ABinding, ecAccessViolation, QStringLiteral("Access violation"),
                      QStringLiteral("%1 write request refused: %2").arg(peer, request->FileName));
    if (request->Mode != QLatin1String("octet"))
        return Refuse(ABinding, ecNotDefined, QStringLiteral("Only octet mode is served"),
                      QStringLiteral("%1 %2 mode refused").arg(peer, request->Mode));
    QString busy;
    {
        QMutexLocker lock(&FLock);
        // A client repeats its request when our first answer is slow; the running transfer answers it.
        if (FRunning.count(PeerKey(peerIp, ABinding.PeerPort)))
            return;
        busy = NoRoomFor(peerIp);
    }
    if (!busy.isEmpty())
        return Refuse(ABinding, ecNotDefined, QStringLiteral("Server busy"),
                      QStringLiteral("%1 refused: %2").arg(peer, busy));

    // Asked only now: a request refused for want of room is none of the read-file event's business.
    bool grant = false;
    std::unique_ptr<QIODevice> stream;
    if (FOnReadFile)
        FOnReadFile(request->FileName, TPeerInfo{QHostAddress(peerIp).toString(), ABinding.PeerPort}, grant,
                    stream);
    if (!grant || !stream)
        return Refuse(ABinding, ecFileNotFound, QStringLiteral("File not found"),
                      QStringLiteral("%1 request not granted: %2").arg(peer, request->FileName));
    Start(QHostAddress(ABinding.IP).toIPv4Address(), peerIp, ABinding.PeerPort, std::move(stream), *request);
}

QString TTftpServer::NoRoomFor(quint32 APeerIp) const
{
    // A client address that holds its share may still replace one of its transfers that was never
    // answered: a boot loader that asks again from a new port has given up the old one, and requests
    // forged from its address must not lock it out.
    const int ofClient = TransfersOf(APeerIp);
    const bool replaces = ofClient >= FLimits.MaxTransfersPerClient;
    if (replaces && !Unanswered(APeerIp))
        return QStringLiteral("its address has %1 transfers running").arg(ofClient);
    if (!replaces && RunningHeld() >= FLimits.MaxTransfers)
        return QStringLiteral("too many transfers");
    return QString();
}

int TTftpServer::TransfersOf(quint32 APeerIp) const
{
    int count = 0;
    for (const auto& [key, running] : FRunning)
        count += running->PeerIp == APeerIp && !running->Superseded ? 1 : 0;
    return count;
}

TTftpServer::TRunning* TTftpServer::Unanswered(quint32 APeerIp) const
{
    // The oldest one: its client has waited longest for nothing.
    TRunning* oldest = nullptr;
    for (const auto& [key, running] : FRunning)
        if (running->PeerIp == APeerIp && !running->Moved && !running->Superseded &&
            (!oldest || running->Serial < oldest->Serial))
            oldest = running.get();
    return oldest;
}

void TTftpServer::Refuse(const TrSocketBinding& ABinding, TTftpErrorCode ACode, const QString& AsText,
                         const QString& AsStatus)
{
    // Answers through the binding that took the request, so the client hears from the address it
    // has asked.
    FBindings.SendTo(ABinding.BindIndex, QHostAddress(ABinding.PeerIP), ABinding.PeerPort,
                     TftpErrorPacket(ACode, AsText));
    Status(AsStatus);
}

void TTftpServer::Start(quint32 ALocalIp, quint32 APeerIp, quint16 APeerPort,
                        std::unique_ptr<QIODevice> AStream, const TTftpRequest& ARequest)
{
    // The transfer thread reads and frees the stream; it takes part in no thread's events any more.
    AStream->moveToThread(nullptr);
    auto running = std::make_unique<TRunning>(std::move(AStream), ARequest, FLimits);
    running->PeerIp = APeerIp;
    running->PeerPort = APeerPort;
    QMutexLocker lock(&FLock);
    if (FbStop)
        return;
    const size_t socketsBefore = FSockets.size();
    QString error;
    running->Socket = SocketFor(ALocalIp, &error);
    if (!running->Socket) {
        lock.unlock();
        return Finish(
            {false, APeerIp, APeerPort, QStringLiteral("transfer port cannot be opened: ") + error});
    }
    std::vector<TTftpDatagram> first;
    AddressTo(APeerIp, APeerPort, running->Transfer.Start(), first);
    running->Socket->Send(first);
    running->DeadlineMs = NowMs() + running->Transfer.TimeoutMs();
    if (running->Transfer.Finished()) {
        lock.unlock();
        return Finish({false, APeerIp, APeerPort, running->Transfer.FailureText()});
    }
    if (TransfersOf(APeerIp) >= FLimits.MaxTransfersPerClient)
        if (TRunning* replaced = Unanswered(APeerIp))
            replaced->Superseded = true;
    running->Serial = ++FiSerial;
    FRunning.emplace(PeerKey(APeerIp, APeerPort), std::move(running));
    if (!FbPumping) {
        // A thread that found nothing left to do has given up the lock for good; it is ending.
        if (FPump)
            FPump->wait();
        FPump.reset(QThread::create([this] { Pump(); }));
        FPump->setObjectName(QStringLiteral("TftpTransfers"));
        FbPumping = true;
        FPump->start();
    } else if (FSockets.size() > socketsBefore) {
        // The thread does not wait on the new socket until its next round.
        WakeUp(*FSockets.back(), *FSockets.front());
    }
}

// The caller must hold FLock. Transfers from the same local address share a socket and are told
// apart by the client's address and port. Null means that the socket could not be opened.
TTftpSocket* TTftpServer::SocketFor(quint32 ALocalIp, QString* AsError)
{
    for (const auto& socket : FSockets)
        if (socket->LocalIp() == ALocalIp)
            return socket.get();
    auto socket = std::make_unique<TTftpSocket>();
    if (!socket->Open(ALocalIp, AsError))
        return nullptr;
    return FSockets.emplace_back(std::move(socket)).get();
}

// One round works out how long to wait, waits, answers what has arrived, handles time-outs and
// reports what has ended. The lock is taken for short steps and is free during the wait and the
// callbacks, so Start is not held up by them.
void TTftpServer::Pump()
{
    std::vector<TTftpSocket*> sockets;
    std::vector<bool> readable;
    std::vector<TTftpDatagram> received;
    std::vector<TTftpDatagram> answers;
    std::vector<TFinished> finished;
    for (;;) {
        int waitMs = StopCheckMs;
        {
            QMutexLocker lock(&FLock);
            // Start tests FbPumping under the same lock, so it either adds its transfer before
            // this test or sees the flag cleared and starts a new thread.
            if (FRunning.empty()) {
                FSockets.clear();
                FbPumping = false;
                return;
            }
            const qint64 now = NowMs();
            // Each pass can just lower waitMs, so the nearest deadline wins: 3000 ms ahead leaves
            // 200, 50 ms ahead gives 50, and one already past gives 0.
            for (const auto& [key, running] : FRunning)
                waitMs = int(qBound<qint64>(0, running->DeadlineMs - now, qint64(waitMs)));
            sockets.clear();
            // The plain pointers may be used without the lock, since sockets are removed by this
            // thread alone. Start may add one meanwhile, but each is allocated on its own and does
            // not move when the vector grows.
            for (const auto& socket : FSockets)
                sockets.push_back(socket.get());
        }
        TTftpSocket::Wait(sockets, waitMs, readable);
        for (size_t i = 0; i < sockets.size(); ++i) {
            if (!readable[i])
                continue;
            received.clear();
            answers.clear();
            sockets[i]->Receive(received, ReceiveBatch, LongestClientDatagram);
            Receive(*sockets[i], received, answers);
            sockets[i]->Send(answers);
        }
        finished.clear();
        ExpireAndCollect(finished);
        for (const TFinished& transfer : finished)
            Finish(transfer);
        if (!finished.empty()) {
            QMutexLocker lock(&FLock);
            // Lowered after the callbacks have returned, which RunningHeld relies on.
            FiReporting -= int(finished.size());
        }
    }
}

void TTftpServer::Receive(TTftpSocket& ASocket, std::vector<TTftpDatagram>& AReceived,
                          std::vector<TTftpDatagram>& AAnswers)
{
    QMutexLocker lock(&FLock);
    const qint64 now = NowMs();
    for (const TTftpDatagram& datagram : AReceived) {
        if (datagram.Data.isEmpty())
            continue;
        // Strangers get no answer: not an error packet, which two servers would trade for ever on
        // one forged datagram, nor anything that finds a scanner the transfer port.
        const auto found = FRunning.find(PeerKey(datagram.PeerIp, datagram.PeerPort));
        if (found == FRunning.end() || found->second->Socket != &ASocket || found->second->Superseded)
            continue;
        TRunning& running = *found->second;
        TTftpTransfer::TDatagrams answers = running.Transfer.Receive(datagram.Data);
        // Only a datagram that moved the transfer on restarts the time-out.
        if (!answers.empty() || running.Transfer.Finished()) {
            running.DeadlineMs = now + running.Transfer.TimeoutMs();
            running.Moved = true;
        }
        AddressTo(datagram.PeerIp, datagram.PeerPort, std::move(answers), AAnswers);
    }
}

void TTftpServer::ExpireAndCollect(std::vector<TFinished>& AFinished)
{
    QMutexLocker lock(&FLock);
    const qint64 now = NowMs();
    std::vector<TTftpDatagram> resent;
    for (auto it = FRunning.begin(); it != FRunning.end();) {
        TRunning& running = *it->second;
        const bool over = FbStop || running.Superseded || running.Transfer.Finished();
        if (!over && now >= running.DeadlineMs) {
            resent.clear();
            AddressTo(running.PeerIp, running.PeerPort, running.Transfer.Expire(), resent);
            running.Socket->Send(resent);
            running.DeadlineMs = now + running.Transfer.TimeoutMs();
        }
        if (!over && !running.Transfer.Finished()) {
            ++it;
            continue;
        }
        AFinished.push_back({running.Transfer.Succeeded(), running.PeerIp, running.PeerPort, EndOf(running)});
        it = FRunning.erase(it);
    }
    FiReporting += int(AFinished.size());
}

QString TTftpServer::EndOf(const TRunning& ARunning) const
{
    if (ARunning.Transfer.Finished())
        return ARunning.Transfer.FailureText();
    return ARunning.Superseded ? QStringLiteral("given up for a newer request from the same address")
                               : QStringLiteral("server stopped");
}

void TTftpServer::Finish(const TFinished& AFinished)
{
    if (!AFinished.Success)
        Status(QStringLiteral("%1 transfer failed: %2")
                   .arg(PeerText(AFinished.PeerIp, AFinished.PeerPort), AFinished.Failure));
    if (FOnTransferComplete)
        FOnTransferComplete(AFinished.Success,
                            TPeerInfo{QHostAddress(AFinished.PeerIp).toString(), AFinished.PeerPort});
}

void TTftpServer::Status(const QString& AsText)
{
    if (FOnStatus)
        FOnStatus(AsText);
}
