#pragma once

#include <QString>
#include <QtGlobal>

// What the UDP socket needs from the operating system; one source file per platform.

// The process that holds local IPv4 UDP port APort: its id, 0 when no process holds it (or none
// can be seen), -1 when the endpoint table cannot be read.
qint64 IsPortUsedByProcess(quint16 APort);

// The full path of the program file of process APid; empty when it cannot be read.
QString GetProcessPath(qint64 APid);

// Stops ICMP port-unreachable answers from showing up as receive errors on ASocket. False when the
// socket is not open.
bool DisableUdpConnReset(qintptr ASocket);

// Asks for a receive buffer of ABytes on ASocket, above the system's usual cap where the process
// may; answers the size granted.
int EnlargeReceiveBuffer(qintptr ASocket, int ABytes);

// Whether sockets bound to one unicast address miss datagrams sent to a broadcast address, so that a
// socket on the wildcard address has to listen for them.
bool BroadcastNeedsWildcardListener();
