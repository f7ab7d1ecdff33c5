#pragma once

#include <QAbstractSocket>
#include <QString>

// The reason a socket could not be bound to AsAddress:APort, in words a technician can act on.
// AsPrivilegeReason tells why the bind helper could not step in, where it was asked.
QString BindFailureText(const QString& AsAddress, quint16 APort, QAbstractSocket::SocketError AError,
                        const QString& AsSystemText, const QString& AsPrivilegeReason = QString());
