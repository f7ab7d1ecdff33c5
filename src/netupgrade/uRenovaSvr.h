#pragma once

#include "uLogTypes.h"
#include "uObservers.h"

#include <QMutex>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <functional>
#include <mutex>
#include <vector>

class TUdpBindingSet;

// The upgrade server: the wake-up datagram from port 9, BOOTP on port 67 and the firmware by TFTP
// on port 69, each socket with one binding per local IPv4 address in the same order. Its sockets
// live on a worker thread of their own, and so do the notifications; the other calls may come from
// any thread and wait for the worker where they touch a socket. Decisions are the observers'.
class TRenovaSvr : public ISubject_Renova
{
public:
    static constexpr quint16 WakeUpPort = 9;
    static constexpr quint16 BootpServerPort = 67;
    static constexpr quint16 BootpClientPort = 68;
    static constexpr quint16 TftpPort = 69;

    TRenovaSvr();
    ~TRenovaSvr() override;
    TRenovaSvr(const TRenovaSvr&) = delete;
    TRenovaSvr& operator=(const TRenovaSvr&) = delete;

    void RegisterObserver(IObserver_Renova* AIObserver) override;
    void UnregisterObserver(IObserver_Renova* AIObserver) override;
    bool ObserverDevIpExists(const QString& AsIp) override;
    void NotifyBootpPkt(const TBootpPacket& ABootpPkt, const TrSocketBinding& ABinding) override;
    void NotifyReadFile(const TPeerInfo& PeerInfo, bool& GrantAccess,
                        std::unique_ptr<QIODevice>& AStream) override;
    void NotifyTftpTransferComplete(bool Success, const TPeerInfo& PeerInfo) override;
    void TurnToUpMode(const QString& AsMac, const QString& AsDevIp, int AiBindingIndex) override;
    void RespondBootp(const QByteArray& ABuf, int AiBindingIndex) override;
    bool GetbServerActive() override;
    void StopServer() override;
    bool StartServer(QString* AsWhy = nullptr) override;
    TRichEditCtrl* CreatLogCtrl(TLogSink* ARichEdit) override;

    TRichEditCtrl* LogCtrl() const;
    // Rebuilds the bindings when the local addresses changed; true when they did.
    bool IsIpChanged();
    // False, with a warning naming the program that holds it (also in *AsWhy), when another process
    // has AiPort.
    bool IsPortFree(quint16 AiPort, QString* AsWhy = nullptr);
    // Tests shorten the TFTP time-outs with this.
    void SetTftpLimits(const TTftpLimits& ALimits);

private:
    void OnWorker(const std::function<void()>& AJob);
    void DoLog(const QString& AsMsg, TeLineType ALineType, const QString& AsWhois, THexAscType AHat);
    void SendBufTo(TUdpBindingSet& AServer, const QString& AsIP, quint16 APort, const QByteArray& ABuffer,
                   int AiBindingIndex);
    void BindingSendBufTo(TUdpBindingSet& AServer, int AIndex, const QString& AsIP, quint16 APort,
                          const QByteArray& ABuffer);
    void LogReceived(const QByteArray& AData, const TrSocketBinding& ABinding);
    void BootpIntake(const QByteArray& AData, const TrSocketBinding& ABinding);
    void ReadFile(const QString& AsFileName, const TPeerInfo& APeer, bool& AGrant,
                  std::unique_ptr<QIODevice>& AStream);
    void TransferComplete(bool ASuccess, const TPeerInfo& APeer);

    QThread FThread;
    QObject* FContext; // lives on FThread and owns the sockets
    TUdpBindingSet* IdUDPServer9;
    TUdpBindingSet* IdUDPServer67;
    TTftpServer* IdTrivialFTPServer69;
    QStringList FIpLst;

    mutable QMutex FLogLock;
    QPointer<TRichEditCtrl> FLogCtrl;

    // Held through every notification, so that a dialog that unregisters waits for the one that
    // is reaching it; recursive, as an observer may call back while being notified. The standard
    // one, whose locking thread sanitizers see (Qt's recursive mutex locks out of their sight).
    std::recursive_mutex FObserversLock;
    std::vector<IObserver_Renova*> FObservers;
};
