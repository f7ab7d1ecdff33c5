/*
 * Words a failed UDP bind on Unix: port and address first, then the system's text. A non-root user
 * refused a port below 1024 reads about the missing privilege instead, with AsPrivilegeReason or,
 * when that is empty, a stock phrase.
 */
#include "uBindFailure.h"

#include <unistd.h>

QString BindFailureText(const QString& AsAddress, quint16 APort, QAbstractSocket::SocketError AError,
                        const QString& AsSystemText, const QString& AsPrivilegeReason)
{
    const QString where = QStringLiteral("Cannot open UDP port %1 on %2").arg(APort).arg(AsAddress);
    // Ports below 1024 are reserved for root here; the upgrade ports 9, 67 and 69 are among them.
    if (AError == QAbstractSocket::SocketAccessError && APort < 1024 && geteuid() != 0)
        return QStringLiteral("%1: ports below 1024 need a privilege this user lacks, and %2")
            .arg(where,
                 AsPrivilegeReason.isEmpty() ? QStringLiteral("no helper holds it") : AsPrivilegeReason);
    return QStringLiteral("%1: %2").arg(where, AsSystemText);
}
