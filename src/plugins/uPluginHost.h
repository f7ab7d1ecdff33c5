#pragma once

#include <QString>
#include <functional>
#include <memory>

class ISend;
class IQNotify;
class QMenu;
class TDevice;
class TQParams;

// The main window's side of the plug-in contract: loads the plug-ins, adds the device-menu entries
// of device-menu plug-ins and runs their windows, carries device text both ways as notifications,
// and shows the firmware-upgrade window. The window owns one and wires it through the callbacks.
class TPluginHost
{
public:
    TPluginHost();
    // Runs the plug-ins' unload entries, while the application and their windows still exist.
    ~TPluginHost();
    TPluginHost(const TPluginHost&) = delete;
    TPluginHost& operator=(const TPluginHost&) = delete;

    // The transport in use; nullptr when there is none.
    std::function<ISend*()> CurrentTransport;
    // True in serial mode: plug-in messages then act on the serial device whatever their MAC.
    std::function<bool()> IsSerialMode;
    // Writes a hint line into the main log (no "who" text, no data rendering).
    std::function<void(const QString& AsText)> OnLogHint;
    // Reports a library of the program folder that could not be loaded.
    std::function<void(const QString& AsText)> OnLogWarn;
    // The upgrade action made the transport inactive: the port button offers "open" again.
    std::function<void()> OnTransportReleased;
    // The firmware-upgrade window's flash loader has ended: its port and file, and why it failed.
    std::function<void(const QString& AsPort, const QString& AsFile, bool ASucceeded, const QString& AsError)>
        OnSerialUpgradeEnded;

    // Loads the plug-in libraries of AsFolder (the program's folder) once; later calls do nothing.
    // Plug-ins then fetch their texts through this program's language.
    void LoadPlugins(const QString& AsFolder);
    // Appends one entry per device-menu plug-in to AMenu, tagged with its position in the
    // device-menu folder. AMenuDevice answers the device the menu is open for, or nullptr.
    void FillDeviceMenu(QMenu* AMenu, std::function<TDevice*()> AMenuDevice);
    // The click on the entry tagged AiTag: hands the plug-in the device and shows its window
    // modally; the plug-in's messages for that device are heard until the window closes.
    void DoPluginItemClick(int AiTag);
    // A "Dll2Dev/" message from a plug-in: ("Log", text) or ("Str", text); or the end of the
    // firmware-upgrade window's run.
    void Notify(int AId, const TQParams& AParams);
    // Publishes text received from ADev to plug-ins as MAC + "/Dev2Dll"; register it with every
    // transport for received text.
    void DoRcvStr(TDevice* ADev, const QString& AsStr);
    // Frees the serial port (makes the transport inactive) and shows the firmware-upgrade window.
    // Without that plug-in nothing happens, the port included, and the answer is false.
    bool ActionRenovaExecute();

private:
    ISend* Transport() const;
    TDevice* DeviceForMessage(const QString& AsMac) const;

    std::shared_ptr<IQNotify> FSubscriber;
    std::function<TDevice*()> FMenuDevice;
    bool FbLoaded = false;
};
