#pragma once

#include "bootp.h"
#include "uSocketBinding.h"
#include "uTftpServer.h"

#include <QByteArray>
#include <QString>
#include <memory>

class QIODevice;
class TLogSink;
class TRichEditCtrl;

// An upgrade dialog as the upgrade server sees it. The Handle... calls come on the server's threads,
// never on the user-interface thread.
class IObserver_Renova
{
public:
    virtual ~IObserver_Renova() = default;

    virtual void HandleBootpPkt(const TBootpPacket& ABootpPkt, const TrSocketBinding& ABinding) = 0;
    virtual void HandleTftpTransferComplete(bool Success, const TPeerInfo& PeerInfo) = 0;
    // Decides at once: an observer that serves the peer sets GrantAccess and hands over AStream.
    virtual void HandleReadFile(const TPeerInfo& PeerInfo, bool& GrantAccess,
                                std::unique_ptr<QIODevice>& AStream) = 0;
    virtual void ParamInit(const QString& AsFileName, const QString& AsMac, const QString& AsDevIp,
                           const QString& AsSvrIp, int AiBindingIndex) = 0;
    virtual bool StartUp(const QString& AsFileName, const QString& AsMac, const QString& AsDevIp,
                         const QString& AsSvrIp, int AiBindingIndex) = 0;
    virtual QString GetDevIp() const = 0;
    virtual bool bEnable() const = 0;
    virtual void SetbEnable(bool v) = 0;
};

// The one upgrade server of a program run, shared by the upgrade dialogs. It holds no observer
// alive: a dialog unregisters before it goes, and after UnregisterObserver returns no notification
// of the server reaches it any more.
class ISubject_Renova
{
public:
    virtual ~ISubject_Renova() = default;

    virtual void RegisterObserver(IObserver_Renova* AIObserver) = 0;
    virtual void UnregisterObserver(IObserver_Renova* AIObserver) = 0;
    virtual bool ObserverDevIpExists(const QString& AsIp) = 0;
    virtual void NotifyBootpPkt(const TBootpPacket& ABootpPkt, const TrSocketBinding& ABinding) = 0;
    virtual void NotifyReadFile(const TPeerInfo& PeerInfo, bool& GrantAccess,
                                std::unique_ptr<QIODevice>& AStream) = 0;
    virtual void NotifyTftpTransferComplete(bool Success, const TPeerInfo& PeerInfo) = 0;
    // Wakes the device AsMac at AsDevIp into its boot loader.
    virtual void TurnToUpMode(const QString& AsMac, const QString& AsDevIp, int AiBindingIndex) = 0;
    // Broadcasts a BOOTP reply to port 68 from binding AiBindingIndex, or from every binding.
    virtual void RespondBootp(const QByteArray& ABuf, int AiBindingIndex) = 0;
    virtual bool GetbServerActive() = 0;
    virtual void StopServer() = 0;
    // False when a port cannot be opened; then *AsWhy, when given, says why in the user's words.
    virtual bool StartServer(QString* AsWhy = nullptr) = 0;
    virtual TRichEditCtrl* CreatLogCtrl(TLogSink* ARichEdit) = 0;
};
