#pragma once

#include "uTftpTransfer.h"
#include "uUdpBindingSet.h"

#include <QHostAddress>
#include <QMutex>
#include <QObject>
#include <atomic>
#include <functional>
#include <list>
#include <memory>

class QIODevice;
class QThread;

// The TFTP client a request or transfer belongs to.
struct TPeerInfo
{
    QString PeerIP;
    quint16 PeerPort = 0;
};

// A read-only TFTP server: requests come in on one port per local address, each granted read runs on
// a thread and a port of its own. It serves only what the read-file event hands it, never a file
// named by the request, and refuses every write.
class TTftpServer : public QObject
{
    Q_OBJECT
public:
    // Grants a read by setting AGrant and handing over the data in AStream; a stream left behind
    // without a grant is released.
    using TReadFileEvent = std::function<void(const QString& AsFileName, const TPeerInfo& APeer, bool& AGrant,
                                              std::unique_ptr<QIODevice>& AStream)>;
    // Raised on the transfer's own thread.
    using TTransferCompleteEvent = std::function<void(bool ASuccess, const TPeerInfo& APeer)>;
    // Refusals and failures, as one line each; raised on the thread that noticed them.
    using TStatusEvent = std::function<void(const QString& AsText)>;

    explicit TTftpServer(quint16 APort = 69, QObject* AParent = nullptr);
    // Ends the running transfers and waits for their threads.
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
    struct TRunning
    {
        QHostAddress PeerIP;
        quint16 PeerPort = 0;
        std::atomic_bool Stop{false};
        QThread* Thread = nullptr;
    };

    void Request(const QByteArray& AData, const TrSocketBinding& ABinding);
    void Refuse(const TrSocketBinding& ABinding, TTftpErrorCode ACode, const QString& AsText,
                const QString& AsStatus);
    bool IsRunning(const QHostAddress& APeer, quint16 APort) const;
    void Run(TRunning& ARunning, const QHostAddress& ALocal, std::unique_ptr<QIODevice> AStream,
             const TTftpRequest& ARequest, const TTftpLimits& ALimits);
    void Status(const QString& AsText);

    TUdpBindingSet FBindings;
    TTftpLimits FLimits;
    TReadFileEvent FOnReadFile;
    TTransferCompleteEvent FOnTransferComplete;
    TStatusEvent FOnStatus;
    TUdpBindingSet::TReadEvent FOnUdpRead;
    mutable QMutex FRunningLock;
    std::list<TRunning> FRunning;
};
