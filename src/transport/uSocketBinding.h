#pragma once

#include <QString>
#include <QtGlobal>

// Where a datagram arrived: the local side of the UDP binding, the sender, and the binding's
// position in the server's binding list. A plain value, so that a device keeps it after the datagram.
struct TrSocketBinding
{
    QString IP;
    quint16 Port = 0;
    QString PeerIP;
    quint16 PeerPort = 0;
    int BindIndex = 0;
};
