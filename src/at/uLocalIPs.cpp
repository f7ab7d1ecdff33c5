/*
 * Walks the network interfaces, skips those that are down or loopback and collects the IPv4
 * addresses of the others; one interface may add several, and with none the result is 0.
 */
#include "uLocalIPs.h"

#include <QNetworkInterface>

int GetLocalIPs(QStringList& AList)
{
    AList.clear();
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : iface.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                AList << entry.ip().toString();
    }
    return static_cast<int>(AList.size());
}
