#pragma once

#include "uLogSink.h"

#include <QMutex>
#include <QPlainTextEdit>
#include <QVector>

class TLogBox;

// The sink of a log box. Entries may come from any thread; they are queued and appended on the
// box's thread in one edit block per event-loop turn, so a flood of lines costs one repaint per
// turn instead of one per line and the window stays responsive.
class TLogBoxSink : public TLogSink
{
    Q_OBJECT
public:
    explicit TLogBoxSink(TLogBox* box);
    void Write(const TLogEntry& entry) override;

    // Appends what is queued now; the event loop does this by itself.
    void Flush();

private:
    TLogBox* box;
    QMutex pendingLock;
    QVector<TLogEntry> pending;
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
