#include "uUdpPorts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The socket inode of the first endpoint in /proc/net/udp whose local port is APort; 0 when none,
// -1 when the table cannot be read. Lines read "sl local_address rem_address st ... uid timeout inode".
qint64 InodeOfPort(quint16 APort)
{
    QFile table(QStringLiteral("/proc/net/udp"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    table.readLine(); // column titles
    while (!table.atEnd()) {
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        if (fields.size() < 10)
            continue;
        const QList<QByteArray> local = fields[1].split(':');
        bool ok = false;
        if (local.size() == 2 && local[1].toUShort(&ok, 16) == APort && ok)
            return fields[9].toLongLong();
    }
    return 0;
}

QByteArray LinkText(const QByteArray& APath)
{
    char buf[64];
    const ssize_t n = readlink(APath.constData(), buf, sizeof buf);
    return n > 0 ? QByteArray(buf, int(n)) : QByteArray();
}

// The first process with a descriptor open on socket AInode; 0 when none can be seen (descriptors of
// other users' processes are hidden from a user that is not root).
qint64 ProcessHoldingSocket(qint64 AInode)
{
    const QByteArray target = "socket:[" + QByteArray::number(AInode) + ']';
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pidText : pids) {
        bool isPid = false;
        const qint64 pid = pidText.toLongLong(&isPid);
        if (!isPid)
            continue;
        const QString fdDir = QStringLiteral("/proc/%1/fd/").arg(pidText);
        for (const QString& fd :
             QDir(fdDir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            if (LinkText(QFile::encodeName(fdDir + fd)) == target)
                return pid;
    }
    return 0;
}

} // namespace

qint64 IsPortUsedByProcess(quint16 APort)
{
    const qint64 inode = InodeOfPort(APort);
    // Inode 0 is an endpoint whose socket is already gone.
    return inode > 0 ? ProcessHoldingSocket(inode) : inode;
}

QString GetProcessPath(qint64 APid)
{
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(APid)).symLinkTarget();
}

bool DisableUdpConnReset(qintptr ASocket)
{
    // Only Windows reports port-unreachable on an unconnected socket; here the socket just has to be open.
    return ASocket >= 0 && fcntl(int(ASocket), F_GETFD) != -1;
}

int EnlargeReceiveBuffer(qintptr ASocket, int ABytes)
{
    // SO_RCVBUF stops at net.core.rmem_max; SO_RCVBUFFORCE goes past it for root only.
    if (setsockopt(int(ASocket), SOL_SOCKET, SO_RCVBUFFORCE, &ABytes, sizeof ABytes) != 0)
        setsockopt(int(ASocket), SOL_SOCKET, SO_RCVBUF, &ABytes, sizeof ABytes);
    int granted = 0;
    socklen_t length = sizeof granted;
    getsockopt(int(ASocket), SOL_SOCKET, SO_RCVBUF, &granted, &length);
    return granted;
}

bool BroadcastNeedsWildcardListener()
{
    return true;
}
