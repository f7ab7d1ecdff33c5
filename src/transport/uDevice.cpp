#include "uDevice.h"

#include "uDeviceRes.h"
#include "uPublic.h"

#include <algorithm>

TDevice* TDevices::Add()
{
    FItems.push_back(std::make_unique<TDevice>());
    return FItems.back().get();
}

TDevice* TDevices::AddEx(const QString& AsIp, const QString& AsMac, const QString& AsName,
                         const QString& AsVer, const TrSocketBinding& ABinding)
{
    if (!IsIPv4Text(AsIp))
        return nullptr;
    // The MAC field is tried first, so when both texts look like a MAC, the fields keep their
    // given order.
    const bool inOrder = IsMacText(AsMac, QString());
    if (!inOrder && !IsMacText(AsName, QString()))
        return nullptr;
    TDevice* dev = Add();
    dev->SetDsIp(AsIp);
    dev->SetDsMac(inOrder ? AsMac : AsName);
    dev->SetDsName(inOrder ? AsName : AsMac);
    dev->SetDsVer(AsVer);
    dev->SetDBinding(ABinding);
    return dev;
}

bool TDevices::Holds(const TDevice* ADev) const
{
    return std::any_of(FItems.begin(), FItems.end(),
                       [ADev](const std::unique_ptr<TDevice>& AItem) { return AItem.get() == ADev; });
}

int TDevices::SelectedCount() const
{
    return static_cast<int>(
        std::count_if(FItems.begin(), FItems.end(), [](const auto& dev) { return dev->DbChecked(); }));
}

TDevice* TDevices::GetSelectedItem(int AIndex) const
{
    int rank = 0;
    // The rank grows only at checked devices, because && skips the increment for the others. With
    // the second and fourth devices checked, AIndex 1 gives the fourth.
    for (const auto& dev : FItems)
        if (dev->DbChecked() && rank++ == AIndex)
            return dev.get();
    return nullptr;
}

TDevice* TDevices::GetDevByPeer(const TrSocketBinding& ABinding) const
{
    for (const auto& dev : FItems)
        if (dev->BindPeerPort() == ABinding.PeerPort && dev->BindPeerIP() == ABinding.PeerIP)
            return dev.get();
    return nullptr;
}

TDevice* TDevices::GetDevByMac(const QString& AsMac) const
{
    for (const auto& dev : FItems)
        if (dev->DsMac() == AsMac)
            return dev.get();
    return nullptr;
}

QString TDevices::GetDevsRowName(const TDevices&)
{
    return QStringLiteral("cxGrid_Devs_SelectedCount");
}

QString TDevices::GetDevsRowCaption(const TDevices& ADevs)
{
    const int n = ADevs.SelectedCount();
    QString range;
    if (n == 1)
        range = QStringLiteral(" [ %1 ]").arg(ADevs.GetSelectedItem(0)->DsMac());
    else if (n >= 2)
        range = QStringLiteral(" [ %1 .. %2 ]")
                    .arg(ADevs.GetSelectedItem(0)->DsMac(), ADevs.GetSelectedItem(n - 1)->DsMac());
    return QStringLiteral("%1 : %2 %3").arg(GetResString(resDevsSelectedNum), QString::number(n), range) +
           u',' + GetResString(resSelectedEffect);
}
