#pragma once

#include "uLogSink.h"

#include <QMutex>
#include <QStringList>

// Keeps every log entry; the upgrade server writes from its worker and transfer threads.
class SharedLogSink : public TLogSink
{
public:
    void Write(const TLogEntry& AEntry) override
    {
        QMutexLocker lock(&FLock);
        FEntries << AEntry;
    }

    // "head | message" of every entry so far.
    QStringList Lines() const
    {
        QMutexLocker lock(&FLock);
        QStringList lines;
        for (const TLogEntry& entry : FEntries)
            lines << entry.head.text + QStringLiteral(" | ") + entry.message.text;
        return lines;
    }
    // Lines whose head carries who-text AsWho.
    QStringList LinesOf(const QString& AsWho) const
    {
        return Lines().filter(QLatin1Char('[') + AsWho + QLatin1Char(']'));
    }
    void Clear()
    {
        QMutexLocker lock(&FLock);
        FEntries.clear();
    }

private:
    mutable QMutex FLock;
    QList<TLogEntry> FEntries;
};
