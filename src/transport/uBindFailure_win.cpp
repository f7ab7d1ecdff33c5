/*
 * Words a failed UDP bind on Windows from the system's text, ignoring the error code and privilege
 * reason.
 */
#include "uBindFailure.h"

QString BindFailureText(const QString& AsAddress, quint16 APort, QAbstractSocket::SocketError,
                        const QString& AsSystemText, const QString&)
{
    return QStringLiteral("Cannot open UDP port %1 on %2: %3").arg(APort).arg(AsAddress, AsSystemText);
}
