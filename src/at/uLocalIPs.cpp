/*
 * Lists this computer's IPv4 addresses and picks the one that shares a subnet with a given
 * address. Both functions read the interfaces afresh through one filter, so a change of network
 * shows at the next call.
 */
#include "uLocalIPs.h"

#include <QNetworkInterface>

namespace {

// The IPv4 entries of the interfaces that are up and not loopback, in interface order.
QList<QNetworkAddressEntry> LocalIPv4Entries()
{
    QList<QNetworkAddressEntry> entries;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : iface.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                entries << entry;
    }
    return entries;
}

} // namespace

int GetLocalIPs(QStringList& AList)
{
    AList.clear();
    for (const QNetworkAddressEntry& entry : LocalIPv4Entries())
        AList << entry.ip().toString();
    return static_cast<int>(AList.size());
}

QString LocalIPOnSubnetOf(const QString& AsIp)
{
    // Text that is no address gives a null address, which lies in no subnet; with a prefix length
    // of 24 the first 24 bits must agree.
    const QHostAddress address(AsIp);
    for (const QNetworkAddressEntry& entry : LocalIPv4Entries())
        if (address.isInSubnet(entry.ip(), entry.prefixLength()))
            return entry.ip().toString();
    return QString();
}
