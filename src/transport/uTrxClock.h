#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

class QObject;

// A one-shot timer of a transport: it calls its handler once, the given time after Start, unless it
// is stopped or started again first.
class ITrxTimer
{
public:
    virtual ~ITrxTimer() = default;
    virtual void Start(qint64 AiAfterMs) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
};

// Where a transport's time comes from: the system's monotonic clock and Qt's timers, or a virtual
// clock that a simulation moves by hand.
class ITrxClock
{
public:
    virtual ~ITrxClock() = default;
    // Milliseconds since some fixed moment; never goes back.
    virtual qint64 NowMs() const = 0;
    // The timer's handler runs on AOwner's thread; the timer goes with AOwner at the latest.
    virtual std::unique_ptr<ITrxTimer> CreateTimer(QObject& AOwner, const QString& AsName,
                                                   std::function<void()> AOnFire) = 0;
    // Runs AJob on AOwner's thread from the event loop, after what is running now; dropped when
    // AOwner goes first.
    virtual void Post(QObject& AOwner, std::function<void()> AJob) = 0;
};

// The real clock: timers are QTimers, children of their owner under the given object name.
ITrxClock& SystemTrxClock();
