#pragma once

#include "NetModules.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QUdpSocket>

// The network modules on the wire: one socket on the wildcard address hears unicast and broadcast
// datagrams alike; the kernel reports where each one was addressed and the interface it came in on,
// and each reply leaves from the answering module's own address. So every module address must be a
// local address: any of 127.0.0.0/8, or addresses added to an interface (also a whole range at once
// with "ip route add local <range> dev lo").
class TUdpFrontEnd : public QObject
{
    Q_OBJECT
public:
    TUdpFrontEnd(TNetModules* AModules, quint16 APort, const QString& AsStateDir, QObject* AParent = nullptr);

    bool Start(QString* AError);
    QString StatePath(int AiModule) const;

private:
    void ReadDatagrams();
    TNetModules::TSubnets SubnetsOf(int AiInterface);
    void SaveState(int AiModule);

    TNetModules* FModules;
    quint16 FPort;
    QString FsStateDir;
    QUdpSocket FSocket;
    QHash<int, TNetModules::TSubnets> FSubnets; // by interface index, refreshed now and then
    QElapsedTimer FSubnetsAge;
};
