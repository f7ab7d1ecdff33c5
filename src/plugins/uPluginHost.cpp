/*
 * Connects the main window to the plug-ins through the service tree and the notification manager.
 * LoadPlugins comes first, since the device menu lists what the plug-ins have put in the tree. A
 * click hands the chosen device to the plug-in, opens its window modally and listens for that
 * device's messages until it closes; Notify turns them into log lines or text for the device, and
 * DoRcvStr carries received text the other way. The transport is asked for through a callback
 * rather than stored, so it may change between calls.
 */
#include "uPluginHost.h"

#include "uPluginManager.h"
#include "uPluginPaths.h"
#include "uQCustomAction.h"
#include "uQFormService.h"
#include "uQParams.h"
#include "uSendIntf.h"

#include <QAction>
#include <QMenu>

namespace {

// The manager takes shared subscribers, while the host itself is not shared; this small object
// bridges the two. The host holds the lasting reference and the manager a weak one, so the
// subscription expires with the host.
class THostSubscriber : public IQNotify
{
public:
    explicit THostSubscriber(TPluginHost* AHost)
        : FHost(AHost)
    {}
    void Notify(int AId, const TQParams& AParams, bool&) override { FHost->Notify(AId, AParams); }

private:
    TPluginHost* FHost;
};

std::shared_ptr<TQServices> DevPopupMenuFolder()
{
    return std::dynamic_pointer_cast<TQServices>(TPluginManager::Instance().Find(DevPopupMenuPath));
}

TQParams MessageRequest(const QString& AsMessage)
{
    TQParams params;
    params.Add(MessageNameParam, ptUtf8String, AsMessage);
    return params;
}

} // namespace

TPluginHost::TPluginHost()
    : FSubscriber(std::make_shared<THostSubscriber>(this))
{}

TPluginHost::~TPluginHost()
{
    if (FbLoaded)
        TPluginManager::Instance().Stop();
}

void TPluginHost::LoadPlugins(const QString& AsFolder)
{
    if (FbLoaded)
        return;
    FbLoaded = true;
    TPluginManager& manager = TPluginManager::Instance();
    manager.AddLoader(std::make_unique<TLibraryLoader>(AsFolder, [this](const QString& AsMessage) {
        if (OnLogWarn)
            OnLogWarn(AsMessage);
    }));
    // Subscribed before Start, so an end reported by a plug-in while it loads is already heard.
    manager.NotifyManager().Subscribe(manager.NotifyManager().IdByName(RenovaEndedName), FSubscriber);
    manager.Start();
}

void TPluginHost::FillDeviceMenu(QMenu* AMenu, std::function<TDevice*()> AMenuDevice)
{
    FMenuDevice = std::move(AMenuDevice);
    const auto folder = DevPopupMenuFolder();
    if (!folder)
        return;
    for (int i = 0; i < folder->Count(); ++i) {
        const auto child = folder->Item(i);
        const auto form = std::dynamic_pointer_cast<TQFormService>(child);
        // Casting a null form gives null, so one test skips both children that are no form and
        // forms that take no messages.
        auto* action = dynamic_cast<IQCustomAction*>(form.get());
        if (!action)
            continue;
        TQParams result;
        action->DoAction(MessageRequest(GetMessageName), &result);
        const TQParam* caption = result.ByName(CaptionParam);
        QAction* entry = AMenu->addAction(caption ? caption->AsString() : child->Name());
        // The tag is the index in the folder, not in the menu: if child 0 is skipped, child 1
        // makes the first entry and keeps tag 1. DoPluginItemClick looks the service up by that
        // index again, so the folder's order must not change while the menu is in use.
        entry->setData(i);
        QObject::connect(entry, &QAction::triggered, AMenu, [this, i] { DoPluginItemClick(i); });
    }
}

void TPluginHost::DoPluginItemClick(int AiTag)
{
    ISend* transport = Transport();
    TDevice* device = transport && FMenuDevice ? FMenuDevice() : nullptr;
    if (!device)
        return;
    const auto folder = DevPopupMenuFolder();
    const auto form = folder ? std::dynamic_pointer_cast<TQFormService>(folder->Item(AiTag)) : nullptr;
    if (!form)
        return;

    const QString mac = device->DsMac();
    TQNotifyManager& notifications = TPluginManager::Instance().NotifyManager();
    // -1 means no device was handed over, so there is nothing to unsubscribe afterwards; real ids
    // start at 0.
    int id = -1;
    auto* action = dynamic_cast<IQCustomAction*>(form.get());
    if (form->EnsureForm() && action) {
        TQParams request = MessageRequest(SetMessageName);
        request.Add(QStringLiteral("IP"), ptUtf8String, device->DsIp());
        request.Add(QStringLiteral("Name"), ptUtf8String, device->DsName());
        request.Add(QStringLiteral("MAC"), ptUtf8String, mac);
        request.Add(QStringLiteral("Ver"), ptUtf8String, device->DsVer());
        request.Add(QStringLiteral("BindIP"), ptUtf8String, device->BindIP());
        action->DoAction(request, nullptr);
        id = notifications.IdByName(Dll2DevName(mac));
        // An id other than -1 marks the device as already subscribed; it goes back to -1 once the
        // window has closed.
        if (device->NotifyId() == -1)
            notifications.Subscribe(id, FSubscriber);
        device->SetNotifyId(id);
    }

    form->ShowModal();

    if (id != -1)
        notifications.Unsubscribe(id, FSubscriber);
    // The modal window let events run: the device list may have been refilled meanwhile, so the
    // device is looked up again instead of trusting the old pointer.
    transport = Transport();
    if (TDevice* still = transport ? transport->GetDevices().GetDevByMac(mac) : nullptr)
        still->SetNotifyId(-1);
}

void TPluginHost::Notify(int AId, const TQParams& AParams)
{
    const QString name = TPluginManager::Instance().NotifyManager().NameOfId(AId);
    if (name == RenovaEndedName) {
        const auto text = [&AParams](const QString& AsName) {
            const TQParam* param = AParams.ByName(AsName);
            return param ? param->AsString() : QString();
        };
        if (OnSerialUpgradeEnded)
            OnSerialUpgradeEnded(text(RenovaPortParam), text(RenovaFileParam),
                                 text(RenovaResultParam) == QLatin1String("ok"), text(RenovaErrorParam));
        return;
    }
    const int macLength = 12;
    // A device message's name is the prefix plus exactly 12 characters: "Dll2Dev/" has 8, so a
    // name of 20 yields its last 12 as the MAC. Any other name leaves the MAC empty, which in
    // serial mode still reaches the current device.
    const QString mac = name.size() == Dll2DevPrefix.size() + macLength && name.startsWith(Dll2DevPrefix)
                            ? name.mid(Dll2DevPrefix.size())
                            : QString();
    TDevice* device = DeviceForMessage(mac);
    if (!device)
        return;
    const QString command = AParams.StringAt(0);
    const QString text = AParams.StringAt(1);
    if (command == LogCommand) {
        if (OnLogHint)
            OnLogHint(text);
    } else if (command == StrCommand) {
        Transport()->SendStrToDev(device, text);
    }
}

void TPluginHost::DoRcvStr(TDevice* ADev, const QString& AsStr)
{
    if (!ADev)
        return;
    TQNotifyManager& notifications = TPluginManager::Instance().NotifyManager();
    notifications.Send(notifications.IdByName(Dev2DllName(ADev->DsMac())), TQParams::FromValues({AsStr}));
}

bool TPluginHost::ActionRenovaExecute()
{
    const auto form =
        std::dynamic_pointer_cast<TQFormService>(TPluginManager::Instance().Find(RenovaServicePath));
    if (!form)
        return false;
    ISend* transport = Transport();
    // OnTransportReleased is called only when the transport was active and SetIsActive(false)
    // answered true. The window is shown whether or not the port was released.
    if (transport && transport->GetIsActive() && transport->SetIsActive(false) && OnTransportReleased)
        OnTransportReleased();
    form->Show();
    return true;
}

ISend* TPluginHost::Transport() const
{
    return CurrentTransport ? CurrentTransport() : nullptr;
}

TDevice* TPluginHost::DeviceForMessage(const QString& AsMac) const
{
    ISend* transport = Transport();
    if (!transport)
        return nullptr;
    if (IsSerialMode && IsSerialMode())
        return transport->GetCurrentDev();
    return transport->GetDevices().GetDevByMac(AsMac);
}
