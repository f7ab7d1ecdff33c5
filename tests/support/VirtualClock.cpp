/*
 * Keeps an agenda sorted by time and sequence number, and moves the time forward as RunUntil takes
 * events from it. Timers and posted jobs are entries like any other; nothing is removed early, so
 * a stopped or deleted timer's event still comes up and does nothing.
 */
#include "VirtualClock.h"

#include <QPointer>
#include <algorithm>

class VirtualClock::Timer : public ITrxTimer
{
public:
    Timer(VirtualClock& AClock, std::function<void()> AOnFire)
        : clock(AClock)
        , onFire(std::move(AOnFire))
        , alive(std::make_shared<bool>(true))
    {}
    ~Timer() override { *alive = false; }

    void Start(qint64 AiAfterMs) override
    {
        // A new run outdates the earlier event: after Start(100) and Start(50) at time 0, the
        // event at 100 finds generation 2 instead of 1 and returns.
        const quint64 run = ++generation;
        active = true;
        clock.At(clock.NowMs() + std::max<qint64>(AiAfterMs, 0), [this, run, alive = alive] {
            // alive must be tested first, since generation belongs to a timer that may be gone.
            if (!*alive || run != generation)
                return;
            // Cleared before the callback, which may start the timer again.
            active = false;
            onFire();
        });
    }
    void Stop() override
    {
        ++generation;
        active = false;
    }
    bool IsActive() const override { return active; }

private:
    VirtualClock& clock;
    std::function<void()> onFire;
    // Events of a deleted timer find it gone.
    std::shared_ptr<bool> alive;
    quint64 generation = 0;
    bool active = false;
};

std::unique_ptr<ITrxTimer> VirtualClock::CreateTimer(QObject&, const QString&, std::function<void()> AOnFire)
{
    return std::make_unique<Timer>(*this, std::move(AOnFire));
}

void VirtualClock::Post(QObject& AOwner, std::function<void()> AJob)
{
    At(now, [owner = QPointer<QObject>(&AOwner), AJob = std::move(AJob)] {
        if (owner)
            AJob();
    });
}

void VirtualClock::At(qint64 AAtMs, std::function<void()> AEvent)
{
    // Raising a past time to now keeps the clock from running backwards.
    agenda.emplace(std::make_pair(std::max(AAtMs, now), ++sequence), std::move(AEvent));
}

void VirtualClock::RunUntil(qint64 AUntilMs)
{
    RunUntil([] { return false; }, AUntilMs);
    now = std::max(now, AUntilMs);
}

// The predicate is tested before the first event and after each one. On false the time stays at
// the last event run.
bool VirtualClock::RunUntil(const std::function<bool()>& APredicate, qint64 AUntilMs)
{
    while (!APredicate()) {
        if (agenda.empty() || agenda.begin()->first.first > AUntilMs)
            return false;
        auto next = agenda.begin();
        now = next->first.first;
        // Taken off the agenda before it runs, so the event may add others or run the clock
        // itself.
        std::function<void()> event = std::move(next->second);
        agenda.erase(next);
        event();
    }
    return true;
}
