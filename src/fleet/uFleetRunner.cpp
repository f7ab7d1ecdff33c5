/*
 * Keeps up to a set number of units running on the calling thread. Run fills the free places and
 * then waits in a local event loop, while each reported end frees a place and lets StartMore fill
 * it. Once nothing runs, FAllEnded quits that loop. A stop empties the waiting list, so only the
 * units already running are waited for.
 */
#include "uFleetRunner.h"

#include <QEventLoop>
#include <QTimer>

TFleetRunner::TFleetRunner(int AiJobs, QObject* AParent)
    : QObject(AParent)
    , FiJobs(std::max(AiJobs, 1))
{}

TFleetRunner::~TFleetRunner() = default;

QList<TFleetOutcome> TFleetRunner::Run(const QList<int>& AUnits, const TMakeUnit& AMake)
{
    FWaiting = AUnits;
    FMake = AMake;
    FOutcomes.clear();
    QEventLoop loop;
    FAllEnded = [&loop] { loop.quit(); };
    StartMore();
    // Units that reported from within Start may have left nothing to wait for, and a quit sent
    // before exec is lost.
    if (!FRunning.empty())
        loop.exec();
    FAllEnded = {};
    FMake = {};
    return FOutcomes;
}

void TFleetRunner::Stop(int ASignal)
{
    if (FbStopped)
        return;
    FbStopped = true;
    FWaiting.clear();
    // A unit may end while it is asked, and so leave the list.
    QList<int> running;
    for (const auto& [unit, started] : FRunning)
        running << unit;
    for (const int unit : running) {
        const auto found = FRunning.find(unit);
        if (found != FRunning.end())
            found->second->Stop(ASignal);
    }
}

void TFleetRunner::StartMore()
{
    while (!FbStopped && !FWaiting.isEmpty() && int(FRunning.size()) < FiJobs) {
        const int unit = FWaiting.takeFirst();
        // Entered in the map before Start, so that Ended finds a unit that reports at once.
        TFleetUnit* started = (FRunning[unit] = FMake(unit)).get();
        if (FOnStarted)
            FOnStarted(unit);
        started->Start([this, unit](const TFleetOutcome& AOutcome) { Ended(unit, AOutcome); });
    }
}

void TFleetRunner::Ended(int AiUnit, const TFleetOutcome& AOutcome)
{
    const auto found = FRunning.find(AiUnit);
    if (found == FRunning.end())
        return;
    // The unit may still be on the call stack that reported; it goes once that has returned.
    std::shared_ptr<TFleetUnit> ended(std::move(found->second));
    FRunning.erase(found);
    QTimer::singleShot(0, this, [ended] {});
    FOutcomes << AOutcome;
    if (FOnFinished)
        FOnFinished(AOutcome);
    StartMore();
    if (FRunning.empty() && FAllEnded)
        FAllEnded();
}
