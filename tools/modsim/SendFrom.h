#pragma once

#include <QByteArray>
#include <QHostAddress>

// Sends one datagram through the UDP socket ADescriptor (bound to the wildcard address) with
// AFrom as its source address, which must be local. Qt's own sender field of a datagram does not
// set the source on Linux, so the kernel would pick the address of the outgoing route instead.
bool SendDatagramFrom(qintptr ADescriptor, const QHostAddress& AFrom, const QHostAddress& ATo, quint16 APort,
                      const QByteArray& AData);
