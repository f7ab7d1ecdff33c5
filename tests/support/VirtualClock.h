#pragma once

#include "uTrxClock.h"

#include <QtGlobal>
#include <functional>
#include <map>
#include <memory>
#include <utility>

// Time that moves only when the test runs it: timers of the transports under test and the test's
// own events share one agenda, and run in order of their time (equal times in the order they were
// set), so a run depends on nothing but its inputs.
class VirtualClock : public ITrxClock
{
public:
    qint64 NowMs() const override { return now; }
    std::unique_ptr<ITrxTimer> CreateTimer(QObject& AOwner, const QString& AsName,
                                           std::function<void()> AOnFire) override;
    void Post(QObject& AOwner, std::function<void()> AJob) override;

    // Runs AEvent at AAtMs (now, if that is past).
    void At(qint64 AAtMs, std::function<void()> AEvent);
    // Runs every event due until AUntilMs, then sets the time to AUntilMs.
    void RunUntil(qint64 AUntilMs);
    // Runs events until APredicate holds or AUntilMs is reached; true when it holds.
    bool RunUntil(const std::function<bool()>& APredicate, qint64 AUntilMs);

private:
    class Timer;

    qint64 now = 0;
    quint64 sequence = 0;
    std::map<std::pair<qint64, quint64>, std::function<void()>> agenda;
};
