#pragma once

#include "uTftpSocket.h"
#include "uTftpTransfer.h"
#include "uUdpBindingSet.h"

#include <QHostAddress>
#include <QMutex>
#include <QObject>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QIODevice;
class QThread;

// The TFTP client a request or transfer belongs to.
struct TPeerInfo
{
    QString PeerIP;
    quint16 PeerPort = 0;
};

// A read-only TFTP server: requests come in on one port per local address; the granted reads are
// served together by one transfer thread, through one socket per local address on a port the system
// chooses. Each transfer is told apart by its client's address and port; a datagram from anyone else
// gets no answer. It serves only what the read-file event hands it, never a file named by the
// request, and refuses every write. One client address holds at most its share of the transfers.
class TTftpServer : public QObject
{
    Q_OBJECT
public:
    // Grants a read by setting AGrant and handing over the data in AStream; a stream left behind
    // without a grant is released.
    using TReadFileEvent = std::function<void(const QString& AsFileName, const TPeerInfo& APeer, bool& AGrant,
                                              std::unique_ptr<QIODevice>& AStream)>;
    // Raised on the transfer thread; for a granted read that fails as it starts (no transfer port, or
    // its first packet ends it), on the thread that took the request. A handler must not assume either.
    using TTransferCompleteEvent = std::function<void(bool ASuccess, const TPeerInfo& APeer)>;
    // Refusals and failures, as one line each; raised on the thread that noticed them.
    using TStatusEvent = std::function<void(const QString& AsText)>;

    explicit TTftpServer(quint16 APort = 69, QObject* AParent = nullptr);
    // Ends the running transfers and waits for the transfer thread.
    ~TTftpServer() override;

    // The request port's bindings: set their addresses, activate and deactivate through them.
    TUdpBindingSet& Bindings() { return FBindings; }
    void SetLimits(const TTftpLimits& ALimits) { FLimits = ALimits; }

    void SetOnReadFile(TReadFileEvent AEvent) { FOnReadFile = std::move(AEvent); }
    void SetOnTransferComplete(TTransferCompleteEvent AEvent) { FOnTransferComplete = std::move(AEvent); }
    void SetOnStatus(TStatusEvent AEvent) { FOnStatus = std::move(AEvent); }
    // Every datagram that reaches the request port, before it is handled.
    void SetOnUdpRead(TUdpBindingSet::TReadEvent AEvent) { FOnUdpRead = std::move(AEvent); }

    int RunningTransfers() const;

private:
    struct TRunning;
    struct TFinished;

    // RunningTransfers() for a caller that holds FLock.
    int RunningHeld() const;
    void Request(const QByteArray& AData, const TrSocketBinding& ABinding);
    // Why a request from APeerIp finds no room, or an empty text; for a caller that holds FLock.
    QString NoRoomFor(quint32 APeerIp) const;
    int TransfersOf(quint32 APeerIp) const;
    // The oldest transfer of APeerIp its client never answered, or none.
    TRunning* Unanswered(quint32 APeerIp) const;
    QString EndOf(const TRunning& ARunning) const;
    void Refuse(const TrSocketBinding& ABinding, TTftpErrorCode ACode, const QString& AsText,
                const QString& AsStatus);
    void Start(quint32 ALocalIp, quint32 APeerIp, quint16 APeerPort, std::unique_ptr<QIODevice> AStream,
               const TTftpRequest& ARequest);
    TTftpSocket* SocketFor(quint32 ALocalIp, QString* AsError);
    void Pump();
    void Receive(TTftpSocket& ASocket, std::vector<TTftpDatagram>& AReceived,
                 std::vector<TTftpDatagram>& AAnswers);
    void ExpireAndCollect(std::vector<TFinished>& AFinished);
    void Finish(const TFinished& AFinished);
    void Status(const QString& AsText);

    TUdpBindingSet FBindings;
    TTftpLimits FLimits;
    TReadFileEvent FOnReadFile;
    TTransferCompleteEvent FOnTransferComplete;
    TStatusEvent FOnStatus;
    TUdpBindingSet::TReadEvent FOnUdpRead;

    // Guards everything below.
    mutable QMutex FLock;
    // Keyed by the client's address and port.
    std::unordered_map<quint64, std::unique_ptr<TRunning>> FRunning;
    // Ended transfers whose end is being reported; they count as running until then.
    int FiReporting = 0;
    quint64 FiSerial = 0;
    std::vector<std::unique_ptr<TTftpSocket>> FSockets;
    std::unique_ptr<QThread> FPump;
    bool FbPumping = false;
    bool FbStop = false;
};
