#pragma once

#include "uDeviceDialogue.h"
#include "uOrder.h"
#include "uSocketBinding.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TDevice;

using TNewDevEvent = std::function<void(TDevice* ADev)>;

// A module a transport can talk to: what its search reply said, the binding that heard it, whether
// the user selected it, and its orders with their send queue.
class TDevice
{
public:
    TDevice() = default;
    TDevice(const TDevice&) = delete;
    TDevice& operator=(const TDevice&) = delete;

    bool DbChecked() const { return FDbChecked; }
    void SetDbChecked(bool AValue) { FDbChecked = AValue; }
    TOrders& Orders() { return FOrders; }
    TOrderQueue& Queue() { return FQueue; }

    QString DsIp() const { return FDsIp; }
    void SetDsIp(const QString& AValue) { FDsIp = AValue; }
    QString DsName() const { return FDsName; }
    void SetDsName(const QString& AValue) { FDsName = AValue; }
    QString DsMac() const { return FDsMac; }
    void SetDsMac(const QString& AValue) { FDsMac = AValue; }
    QString DsVer() const { return FDsVer; }
    void SetDsVer(const QString& AValue) { FDsVer = AValue; }
    int NotifyId() const { return FNotifyId; }
    void SetNotifyId(int AValue) { FNotifyId = AValue; }
    int NotifyLogId() const { return FNotifyLogId; }
    void SetNotifyLogId(int AValue) { FNotifyLogId = AValue; }

    // By reference: a network transport looks a peer up among all devices for every datagram.
    const QString& BindIP() const { return FBinding.IP; }
    const QString& BindPeerIP() const { return FBinding.PeerIP; }
    quint16 BindPort() const { return FBinding.Port; }
    quint16 BindPeerPort() const { return FBinding.PeerPort; }
    int BindIndex() const { return FBinding.BindIndex; }
    // Later AT text to this device leaves through the binding that heard its search reply.
    void SetDBinding(const TrSocketBinding& AValue) { FBinding = AValue; }

    bool PingReply() const { return FPingReply; }
    void SetPingReply(bool AValue) { FPingReply = AValue; }

    // The transport's state of its dialogue with this device.
    TDeviceDialogue& Dialogue() { return FDialogue; }

private:
    bool FDbChecked = false;
    // Declared before the queue, so the queue, which refers into it, goes first.
    TOrders FOrders;
    TOrderQueue FQueue;
    QString FDsIp;
    QString FDsName;
    QString FDsMac;
    QString FDsVer;
    int FNotifyId = -1;
    int FNotifyLogId = -1;
    TrSocketBinding FBinding;
    bool FPingReply = true;
    TDeviceDialogue FDialogue;
};

// The devices of one transport, in the order they were added; it never merges duplicates.
class TDevices
{
public:
    TDevices() = default;
    TDevices(const TDevices&) = delete;
    TDevices& operator=(const TDevices&) = delete;

    TDevice* Add();
    // Frees every device, and with them their orders and queues.
    void Clear() { FItems.clear(); }
    // Adds a device from the four fields of a search reply, accepting name and MAC in swapped
    // order; nullptr when the IP or the MAC is malformed.
    TDevice* AddEx(const QString& AsIp, const QString& AsMac, const QString& AsName, const QString& AsVer,
                   const TrSocketBinding& ABinding);

    int Count() const { return static_cast<int>(FItems.size()); }
    // Whether ADev is one of these devices: a device kept elsewhere may have gone with a clear.
    bool Holds(const TDevice* ADev) const;
    // Throws std::out_of_range for an index outside the list.
    TDevice* GetItem(int AIndex) const { return FItems.at(AIndex).get(); }
    int SelectedCount() const;
    // The selected device of that rank in list order; nullptr when fewer are selected.
    TDevice* GetSelectedItem(int AIndex) const;
    TDevice* GetDevByPeer(const TrSocketBinding& ABinding) const;
    TDevice* GetDevByMac(const QString& AsMac) const;

    static QString GetDevsRowName(const TDevices& ADevs);
    static QString GetDevsRowCaption(const TDevices& ADevs);

private:
    std::vector<std::unique_ptr<TDevice>> FItems;
};
