#pragma once

#include <QHostAddress>
#include <QString>

class QUdpSocket;

// A UDP socket bound by the bind helper, for ports this process may not bind itself (below 1024 on
// Linux): the descriptor to adopt, or -1 with the reason and its fix in plain words.
struct TPrivilegedBinding
{
    qintptr Descriptor = -1;
    QString Reason;
};

// The bind helper beside the program.
QString DefaultBindHelper();

// Asks the bind helper AsHelper for a UDP socket bound to AAddress:APort; with AbShared other
// sockets of the same user may bind the same port (never another user's, such as a root service's). The
// helper runs only for this request. The caller owns the descriptor.
TPrivilegedBinding BindPrivilegedUdp(const QHostAddress& AAddress, quint16 APort, bool AbShared,
                                     const QString& AsHelper = DefaultBindHelper());

// Binds ASocket through the bind helper and adopts the socket; false with the reason otherwise.
bool AdoptPrivilegedUdp(QUdpSocket& ASocket, const QHostAddress& AAddress, quint16 APort, bool AbShared,
                        QString* AsReason);
