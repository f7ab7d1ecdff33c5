// A device-menu plug-in for tests. Its service answers "GetMessage" (with a caption when built
// with one) and "SetMessage"; it reports each "SetMessage" as the notification
// "TestMenu/<name>/SetMessage" with the same parameters. While its dialog is open it answers every
// text from the device with the log message "echo <text>".
#include "uPluginEntry.h"
#include "uPluginManager.h"
#include "uPluginPaths.h"
#include "uQCustomAction.h"
#include "uQFormService.h"
#include "uQParams.h"

#include <QDialog>

namespace {

// The name comes from the build, so one source can give several plug-ins whose services, dialogs
// and notifications stay apart.
const QString ServiceName = QStringLiteral(TEST_MENU_NAME);

// One object is shared by the service, which sets sMac, and the dialog, which subscribes it.
// Device texts arrive under the Dev2DllName of that MAC, and the echo goes back under its
// Dll2DevName.
class TEcho : public IQNotify
{
public:
    QString sMac;
    void Notify(int, const TQParams& AParams, bool&) override
    {
        TQNotifyManager& notifications = TPluginManager::Instance().NotifyManager();
        TQParams message;
        // Both parameters are unnamed, so their order counts: the command first, then its text.
        message.Add(QString(), ptUtf8String, LogCommand);
        message.Add(QString(), ptUtf8String, QStringLiteral("echo ") + AParams.StringAt(0));
        notifications.Send(notifications.IdByName(Dll2DevName(sMac)), message);
    }
};

class TTestMenuDialog : public QDialog
{
public:
    explicit TTestMenuDialog(std::shared_ptr<TEcho> AEcho)
        : FEcho(std::move(AEcho))
    {
        setObjectName(QStringLiteral("TestMenuDialog_") + ServiceName);
    }

protected:
    // The subscription lasts only while the dialog is visible, so a hidden dialog echoes nothing.
    void showEvent(QShowEvent* AEvent) override
    {
        Notifications().Subscribe(Dev2DllId(), FEcho);
        QDialog::showEvent(AEvent);
    }
    void hideEvent(QHideEvent* AEvent) override
    {
        Notifications().Unsubscribe(Dev2DllId(), FEcho);
        QDialog::hideEvent(AEvent);
    }

private:
    static TQNotifyManager& Notifications() { return TPluginManager::Instance().NotifyManager(); }
    // The id is worked out from sMac at each call, so show and hide mean the same notification as
    // long as sMac does not change between them.
    int Dev2DllId() const { return Notifications().IdByName(Dev2DllName(FEcho->sMac)); }

    std::shared_ptr<TEcho> FEcho;
};

class TTestMenuService : public TQFormService, public IQCustomAction
{
public:
    // The base is constructed before FEcho, so the lambda captures this and reads FEcho only when
    // a dialog is made.
    TTestMenuService()
        : TQFormService(ServiceName, [this] { return new TTestMenuDialog(FEcho); })
    {}

    void DoAction(const TQParams& AParams, TQParams* AResult) override
    {
        const TQParam* message = AParams.ByName(MessageNameParam);
        if (!message)
            return;
#ifdef TEST_MENU_CAPTION
        if (message->AsString() == GetMessageName && AResult)
            AResult->Add(CaptionParam, ptUtf8String, QStringLiteral(TEST_MENU_CAPTION));
#endif
        if (message->AsString() == SetMessageName) {
            const TQParam* mac = AParams.ByName(QStringLiteral("MAC"));
            // Without a "MAC" parameter the address becomes empty instead of keeping the one of an
            // earlier device.
            FEcho->sMac = mac ? mac->AsString() : QString();
            TQNotifyManager& notifications = TPluginManager::Instance().NotifyManager();
            notifications.Send(
                notifications.IdByName(QStringLiteral("TestMenu/%1/SetMessage").arg(ServiceName)), AParams);
        }
    }

private:
    std::shared_ptr<TEcho> FEcho = std::make_shared<TEcho>();
};

} // namespace

TARVO_PLUGIN_ENTRY void TarvoPluginLoad()
{
    TPluginManager::Instance().ForcePath(DevPopupMenuPath)->Add(std::make_shared<TTestMenuService>());
}

// Removal goes by name, so it must use the same ServiceName that the service was constructed with.
TARVO_PLUGIN_ENTRY void TarvoPluginUnload()
{
    TPluginManager::Instance().ForcePath(DevPopupMenuPath)->Remove(ServiceName);
}
