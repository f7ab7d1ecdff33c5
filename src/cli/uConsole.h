#pragma once

#include "uLogSink.h"

#include <QMutex>
#include <QString>
#include <QStringList>

// Results go to standard output, progress and problems to standard error, one whole line at a time
// from any thread.
void PrintOut(const QString& AsLine);
void PrintErr(const QString& AsLine);
// A status line on a terminal's standard error, rewritten in place; an empty text clears it.
void ShowErrStatus(const QString& AsLine);
bool ErrIsTerminal();

// Where the transports and the upgrade server log. With echo on ("--verbose"), every line goes to
// standard error as it comes; otherwise the messages are kept, so that a failure can show why.
class TConsoleLogSink : public TLogSink
{
    Q_OBJECT
public:
    explicit TConsoleLogSink(bool AbEcho, QObject* AParent = nullptr);

    void Write(const TLogEntry& entry) override;
    // What was kept with echo off.
    QStringList Messages() const;

private:
    const bool FbEcho;
    mutable QMutex FLock;
    QStringList FMessages;
};
