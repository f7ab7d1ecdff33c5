#pragma once

#include "uLogSink.h"

#include <QStringList>

// Keeps every log entry: heads and messages in the order written.
class RecordingLogSink : public TLogSink
{
public:
    QList<TLogEntry> entries;

    void Write(const TLogEntry& AEntry) override { entries << AEntry; }

    QStringList Messages() const
    {
        QStringList messages;
        for (const TLogEntry& entry : entries)
            messages << entry.message.text;
        return messages;
    }
};
