#pragma once

#include <QByteArray>
#include <QString>

// Sends APayload as a UDP datagram from 0.0.0.0:ASourcePort to 255.255.255.255:ADestPort out of
// interface AsInterface, in an Ethernet frame from ASourceMac: what a module without an address does,
// and what an ordinary socket cannot (it always puts the interface's address in). Needs root.
bool SendUnconfiguredBroadcast(const QString& AsInterface, const QByteArray& ASourceMac, quint16 ASourcePort,
                               quint16 ADestPort, const QByteArray& APayload, QString* AsError);
