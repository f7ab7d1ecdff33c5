#include "uTftpServer.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QThread>
#include <QUdpSocket>

namespace {

// How long a transfer thread sleeps at most before it looks for a stop request.
constexpr int StopCheckMs = 200;

QString PeerText(const QHostAddress& AIP, quint16 APort)
{
    return QStringLiteral("%1:%2").arg(AIP.toString()).arg(APort);
}

} // namespace

TTftpServer::TTftpServer(quint16 APort, QObject* AParent)
    : QObject(AParent)
    , FBindings(APort, false, this)
{
    FBindings.SetOnRead([this](const QByteArray& AData, const TrSocketBinding& ABinding) {
        if (FOnUdpRead)
            FOnUdpRead(AData, ABinding);
        Request(AData, ABinding);
    });
}

TTftpServer::~TTftpServer()
{
    {
        QMutexLocker lock(&FRunningLock);
        for (TRunning& transfer : FRunning)
            transfer.Stop = true;
    }
    // Not under the lock: a finishing thread takes it to leave the list.
    for (;;) {
        QThread* thread = nullptr;
        {
            QMutexLocker lock(&FRunningLock);
            if (FRunning.empty())
                break;
            thread = FRunning.front().Thread;
        }
        thread->wait();
        QMutexLocker lock(&FRunningLock);
        FRunning.remove_if([thread](const TRunning& ARunning) { return ARunning.Thread == thread; });
        delete thread;
    }
}

int TTftpServer::RunningTransfers() const
{
    QMutexLocker lock(&FRunningLock);
    return int(FRunning.size());
}

bool TTftpServer::IsRunning(const QHostAddress& APeer, quint16 APort) const
{
    QMutexLocker lock(&FRunningLock);
    for (const TRunning& transfer : FRunning)
        if (transfer.PeerIP == APeer && transfer.PeerPort == APort)
            return true;
    return false;
}

void TTftpServer::Request(const QByteArray& AData, const TrSocketBinding& ABinding)
{
    const quint16 opcode = TftpOpcode(AData);
    if (opcode != opRrq && opcode != opWrq)
        return; // stray datagrams get no answer, so the port cannot be used to reflect traffic
    const QHostAddress peerIP(ABinding.PeerIP);
    const QString peer = PeerText(peerIP, ABinding.PeerPort);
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
    // A client repeats its request when our first answer is slow; the running transfer answers it.
    if (IsRunning(peerIP, ABinding.PeerPort))
        return;
    if (RunningTransfers() >= FLimits.MaxTransfers)
        return Refuse(ABinding, ecNotDefined, QStringLiteral("Server busy"),
                      QStringLiteral("%1 refused: too many transfers").arg(peer));

    bool grant = false;
    std::unique_ptr<QIODevice> stream;
    if (FOnReadFile)
        FOnReadFile(request->FileName, TPeerInfo{peerIP.toString(), ABinding.PeerPort}, grant, stream);
    if (!grant || !stream)
        return Refuse(ABinding, ecFileNotFound, QStringLiteral("File not found"),
                      QStringLiteral("%1 request not granted: %2").arg(peer, request->FileName));

    QMutexLocker lock(&FRunningLock);
    TRunning& running = FRunning.emplace_back();
    running.PeerIP = peerIP;
    running.PeerPort = ABinding.PeerPort;
    QIODevice* source = stream.release();
    running.Thread = QThread::create(
        [this, &running, local = QHostAddress(ABinding.IP), source, request = *request, limits = FLimits] {
            Run(running, local, std::unique_ptr<QIODevice>(source), request, limits);
        });
    source->moveToThread(running.Thread);
    QThread* thread = running.Thread;
    // Finished threads leave the list on this object's thread.
    connect(thread, &QThread::finished, this, [this, thread] {
        thread->wait();
        QMutexLocker lock(&FRunningLock);
        FRunning.remove_if([thread](const TRunning& ARunning) { return ARunning.Thread == thread; });
        delete thread;
    });
    thread->start();
}

void TTftpServer::Refuse(const TrSocketBinding& ABinding, TTftpErrorCode ACode, const QString& AsText,
                         const QString& AsStatus)
{
    FBindings.SendTo(ABinding.BindIndex, QHostAddress(ABinding.PeerIP), ABinding.PeerPort,
                     TftpErrorPacket(ACode, AsText));
    Status(AsStatus);
}

void TTftpServer::Run(TRunning& ARunning, const QHostAddress& ALocal, std::unique_ptr<QIODevice> AStream,
                      const TTftpRequest& ARequest, const TTftpLimits& ALimits)
{
    const QHostAddress peer = ARunning.PeerIP;
    const quint16 peerPort = ARunning.PeerPort;
    TTftpTransfer transfer(*AStream, ARequest, ALimits);
    QUdpSocket socket;
    if (!socket.bind(ALocal, 0)) {
        Status(QStringLiteral("%1 transfer port cannot be opened: %2")
                   .arg(PeerText(peer, peerPort), socket.errorString()));
        if (FOnTransferComplete)
            FOnTransferComplete(false, TPeerInfo{peer.toString(), peerPort});
        return;
    }
    auto send = [&](const TTftpTransfer::TDatagrams& ADatagrams) {
        for (const QByteArray& datagram : ADatagrams)
            socket.writeDatagram(datagram, peer, peerPort);
        return !ADatagrams.empty();
    };
    QByteArray buffer(qMax(transfer.BlockSize(), 512) + 4, Qt::Uninitialized);
    send(transfer.Start());
    QElapsedTimer quiet;
    quiet.start();
    while (!transfer.Finished() && !ARunning.Stop) {
        const qint64 left = transfer.TimeoutMs() - quiet.elapsed();
        if (left <= 0) {
            send(transfer.Expire());
            quiet.restart();
            continue;
        }
        // One datagram per wake: a lock-step client has no second one queued, and asking whether it
        // has would cost two more system calls per block. A queued one wakes the next wait at once.
        if (!socket.waitForReadyRead(int(qMin<qint64>(left, StopCheckMs))))
            continue;
        QHostAddress from;
        quint16 fromPort = 0;
        const qint64 size = socket.readDatagram(buffer.data(), buffer.size(), &from, &fromPort);
        if (size < 0)
            continue;
        if (from != peer || fromPort != peerPort) {
            socket.writeDatagram(TftpErrorPacket(ecUnknownTid, QStringLiteral("Unknown transfer ID")), from,
                                 fromPort);
            continue;
        }
        // Only a datagram that moved the transfer on restarts the time-out.
        if (send(transfer.Receive(QByteArray::fromRawData(buffer.constData(), size))))
            quiet.restart();
    }
    const bool success = transfer.Succeeded();
    if (!success)
        Status(QStringLiteral("%1 transfer failed: %2")
                   .arg(PeerText(peer, peerPort),
                        ARunning.Stop ? QStringLiteral("server stopped") : transfer.FailureText()));
    if (FOnTransferComplete)
        FOnTransferComplete(success, TPeerInfo{peer.toString(), peerPort});
}

void TTftpServer::Status(const QString& AsText)
{
    if (FOnStatus)
        FOnStatus(AsText);
}
