#pragma once

#include <QStringList>

// Replaces AList with the dotted IPv4 addresses of the interfaces that are up and not loopback, in
// interface order, and answers their number. Host-name resolution is of no use here: Debian resolves
// the host name to 127.0.1.1.
int GetLocalIPs(QStringList& AList);

// The address among those of GetLocalIPs whose interface's subnet holds the IPv4 address AsIp (the
// first, should several); empty when none does.
QString LocalIPOnSubnetOf(const QString& AsIp);
