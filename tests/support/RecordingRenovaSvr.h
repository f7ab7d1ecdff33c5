/*
 * Keeps a list of observers and passes each BOOTP packet, file request and transfer result to the
 * enabled ones, in order of registration. What observers ask of the server is stored for the test:
 * wake-ups as text, BOOTP replies as bytes with their binding index. Starting and stopping touch
 * no network; they set a flag, and stops are counted.
 */
#pragma once

#include "uObservers.h"

#include <QList>
#include <QMutex>
#include <QStringList>
#include <algorithm>
#include <vector>

// Stands in for the upgrade server where a test looks at a dialog alone: keeps observers as the
// server does and records what it would have sent.
class RecordingRenovaSvr : public ISubject_Renova
{
public:
    struct Reply
    {
        QByteArray Packet;
        int BindingIndex;
    };

    // Not owned: an observer must unregister before it is destroyed. The notify loops walk this
    // vector directly, so a handler must not register or unregister.
    std::vector<IObserver_Renova*> observers;
    QStringList wakeUps; // "MAC DEVIP INDEX"
    QList<Reply> replies;
    bool active = false;
    int stops = 0;

    void RegisterObserver(IObserver_Renova* AIObserver) override
    {
        // A second registration is ignored, so a packet reaches an observer once and a single
        // unregister removes it.
        if (std::find(observers.begin(), observers.end(), AIObserver) == observers.end())
            observers.push_back(AIObserver);
    }
    void UnregisterObserver(IObserver_Renova* AIObserver) override
    {
        const auto found = std::find(observers.begin(), observers.end(), AIObserver);
        // An unknown observer changes nothing and counts no stop, even when the list is already
        // empty.
        if (found == observers.end())
            return;
        observers.erase(found);
        // The last observer to leave stops the server: with two registered, the first departure
        // leaves stops at 0 and the second makes it 1.
        if (observers.empty())
            StopServer();
    }
    bool ObserverDevIpExists(const QString& AsIp) override
    {
        return std::any_of(observers.begin(), observers.end(),
                           [&](IObserver_Renova* AObserver) { return AObserver->GetDevIp() == AsIp; });
    }
    void NotifyBootpPkt(const TBootpPacket& ABootpPkt, const TrSocketBinding& ABinding) override
    {
        for (IObserver_Renova* observer : observers)
            if (observer->bEnable())
                observer->HandleBootpPkt(ABootpPkt, ABinding);
    }
    void NotifyReadFile(const TPeerInfo& PeerInfo, bool& GrantAccess,
                        std::unique_ptr<QIODevice>& AStream) override
    {
        // The same GrantAccess and AStream go to each enabled observer, so a later one sees what
        // an earlier one set.
        for (IObserver_Renova* observer : observers)
            if (observer->bEnable())
                observer->HandleReadFile(PeerInfo, GrantAccess, AStream);
    }
    void NotifyTftpTransferComplete(bool Success, const TPeerInfo& PeerInfo) override
    {
        for (IObserver_Renova* observer : observers)
            if (observer->bEnable())
                observer->HandleTftpTransferComplete(Success, PeerInfo);
    }
    void TurnToUpMode(const QString& AsMac, const QString& AsDevIp, int AiBindingIndex) override
    {
        wakeUps << QStringLiteral("%1 %2 %3").arg(AsMac, AsDevIp).arg(AiBindingIndex);
    }
    void RespondBootp(const QByteArray& ABuf, int AiBindingIndex) override
    {
        // The lock covers only this append; a test reading replies while another thread may
        // respond must hold repliesLock too.
        QMutexLocker lock(&repliesLock);
        replies.append({ABuf, AiBindingIndex});
    }
    bool GetbServerActive() override { return active; }
    void StopServer() override
    {
        active = false;
        ++stops;
    }
    bool StartServer(QString* = nullptr) override { return active = true; }
    TRichEditCtrl* CreatLogCtrl(TLogSink*) override { return nullptr; }

    QMutex repliesLock;
};
