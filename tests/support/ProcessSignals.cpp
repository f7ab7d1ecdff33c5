/*
 * Reads a process's caught-signal mask from /proc, where signal n is bit n-1: SIGTERM, 15, is
 * 0x4000.
 */
#include "ProcessSignals.h"

#include <QFile>

bool Catches(qint64 APid, int ASignal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(APid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (ASignal - 1)) & 1;
    return false;
}
