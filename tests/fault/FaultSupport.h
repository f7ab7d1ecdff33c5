#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QtGlobal>
#include <unistd.h>

// How long the long-running faults last: a minute unless TARVO_FAULT_SECONDS says otherwise (CI
// shortens them).
inline int FaultSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("TARVO_FAULT_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : 60;
}

inline qint64 ResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// The longest time the event loop of this thread went without turning: a timer that should fire
// every few milliseconds notes each gap.
class TResponsiveness
{
public:
    explicit TResponsiveness(int AIntervalMs = 10)
    {
        FTimer.setInterval(AIntervalMs);
        QObject::connect(&FTimer, &QTimer::timeout,
                         [this] { FLongestMs = qMax(FLongestMs, FSinceTick.restart()); });
        FSinceTick.start();
        FTimer.start();
    }
    qint64 LongestGapMs() const { return FLongestMs; }
    void Reset()
    {
        FLongestMs = 0;
        FSinceTick.restart();
    }

private:
    QTimer FTimer;
    QElapsedTimer FSinceTick;
    qint64 FLongestMs = 0;
};
