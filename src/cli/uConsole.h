#pragma once

#include "uLogSink.h"

#include <QString>

// Results go to standard output, progress and problems to standard error, one whole line at a time
// from any thread.
void PrintOut(const QString& AsLine);
void PrintErr(const QString& AsLine);
// A status line on a terminal's standard error, rewritten in place; an empty text clears it.
void ShowErrStatus(const QString& AsLine);
bool ErrIsTerminal();

// Where the transports and the upgrade server log. With echo on ("--verbose"), every line goes to
// standard error as it comes, control characters escaped; otherwise nothing is kept, however much
// the network sends: a failure carries its own reason.
class TConsoleLogSink : public TLogSink
{
    Q_OBJECT
public:
    explicit TConsoleLogSink(bool AbEcho, QObject* AParent = nullptr);

    void Write(const TLogEntry& entry) override;

private:
    const bool FbEcho;
};
