#pragma once

#include "uLogSink.h"

#include <QMutex>
#include <QPlainTextEdit>
#include <QVector>
#include <deque>

class TLogBox;

// The sink of a log box. Entries may come from any thread; they are queued and appended on the
// box's thread in one edit block per event-loop turn, so a flood of lines costs one repaint per
// turn instead of one per line and the window stays responsive. When writers outpace the box's
// thread, the queue keeps the newest MaxPendingLines lines and says how many it dropped: together
// no more than the box shows.
class TLogBoxSink : public TLogSink
{
    Q_OBJECT
public:
    static constexpr int MaxPendingLines = 20000 - 1;

    explicit TLogBoxSink(TLogBox* box);
    void Write(const TLogEntry& entry) override;

    // Appends what is queued now; the event loop does this by itself.
    void Flush();

private:
    TLogBox* box;
    QMutex pendingLock;
    std::deque<TLogEntry> pending;
    int pendingLines = 0;
    qint64 droppedLines = 0;
    bool flushScheduled = false;
};

// The read-only log box: plain text only (text from modules is never read as markup), each line in
// its own colour and size, always scrolled to the newest line, emptied by Ctrl+Delete. It keeps the
// newest MaxLines lines and drops the oldest, so memory stays bounded however long it runs.
class TLogBox : public QPlainTextEdit
{
    Q_OBJECT
public:
    static constexpr int MaxLines = 20000;

    explicit TLogBox(QWidget* parent = nullptr);
    TLogBoxSink* sink() const { return logSink; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class TLogBoxSink;
    void appendEntries(const QVector<TLogEntry>& entries);
    void appendLine(QTextCursor& cursor, const TLogText& line);

    TLogBoxSink* logSink;
};
