#pragma once

#include <QElapsedTimer>

// A stopwatch that can be stopped and asked whether it runs.
class TStopwatch
{
public:
    void Restart() { FTimer.start(); }
    void Stop() { FTimer.invalidate(); }
    bool IsRunning() const { return FTimer.isValid(); }
    // Whole seconds since the last Restart.
    qint64 ElapsedSeconds() const { return FTimer.elapsed() / 1000; }

private:
    QElapsedTimer FTimer;
};
