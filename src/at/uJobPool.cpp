/*
 * Runs callbacks later from timers or named signals and keeps them on record so that they can be
 * dropped together. The pool only refers to its groups and does not own them. A group is a chain:
 * a timer fires, the step runs, and its done callback sets the timer for the next row. A
 * generation number ties timers and callbacks to one run. Prepare comes before the rows are added,
 * as it drops them.
 */
#include "uJobPool.h"

#include <QTimer>

TJobPool::TJobPool(QObject* parent)
    : QObject(parent)
{}

TJobPool::~TJobPool() = default;

void TJobPool::Delay(int AiMs, TJob job)
{
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer); // a coarse timer may fire up to 5 % early
    connect(timer, &QTimer::timeout, this, [this, timer, job = std::move(job)] {
        // Off the list before the job runs, so that a Clear from inside the job leaves this timer
        // alone; deleteLater, because the lambda being executed belongs to the timer.
        delayed.removeOne(timer);
        timer->deleteLater();
        job();
    });
    delayed.append(timer);
    timer->start(qMax(0, AiMs));
}

void TJobPool::WaitSignal(const QString& signalName, TJob job)
{
    waits[signalName].append(std::move(job));
}

void TJobPool::ClearSignalWaits(const QString& signalName)
{
    waits.remove(signalName);
}

void TJobPool::Signal(const QString& signalName)
{
    // The jobs may clear or add waits while they run; they run from a copy taken now.
    const QVector<TJob> ready = waits.value(signalName);
    for (const TJob& job : ready)
        job();
}

void TJobPool::Clear()
{
    for (QTimer* timer : std::as_const(delayed)) {
        timer->stop();
        timer->deleteLater();
    }
    delayed.clear();
    waits.clear();
    for (const QPointer<TJobGroup>& group : std::as_const(groups)) {
        if (group)
            group->Cancel();
    }
}

int TJobPool::PendingCount() const
{
    int count = int(delayed.size());
    for (const QVector<TJob>& jobs : waits)
        count += int(jobs.size());
    for (const QPointer<TJobGroup>& group : groups) {
        // A group that is filled but not running does not count.
        if (group && group->IsRunning())
            count += group->PendingCount();
    }
    return count;
}

void TJobPool::AddGroup(TJobGroup* group)
{
    groups.removeAll(nullptr);
    groups.append(group);
}

TJobGroup::TJobGroup(TJobPool& pool, QObject* parent)
    : QObject(parent)
{
    pool.AddGroup(this);
}

void TJobGroup::Prepare()
{
    ++generation;
    jobs.clear();
    next = 0;
    running = false;
}

void TJobGroup::Add(TJobPool::TJob job, int AiPauseAfterMs)
{
    AddStep(
        [job = std::move(job)](const TJobPool::TJob& ADone) {
            job();
            ADone();
        },
        AiPauseAfterMs);
}

void TJobGroup::AddStep(TStep step, int AiPauseAfterMs)
{
    jobs.append({std::move(step), qMax(0, AiPauseAfterMs)});
}

void TJobGroup::Run()
{
    running = true;
    RunNext(0);
}

void TJobGroup::Cancel()
{
    // Outdates a timer or done callback still on its way; moving next to the end makes
    // PendingCount 0.
    ++generation;
    next = int(jobs.size());
    if (running) {
        running = false;
        emit Finished();
    }
}

void TJobGroup::RunNext(int AiAfterMs)
{
    // Each job runs from the event loop, so the window stays alive between rows.
    const quint64 run = generation;
    QTimer::singleShot(AiAfterMs, Qt::PreciseTimer, this, [this, run] {
        if (run != generation || !running)
            return;
        // Reached only after the last row's pause: with pauses of 100 and 50 ms, Finished comes 50
        // ms after the second step is done.
        if (next >= jobs.size()) {
            running = false;
            emit Finished();
            return;
        }
        // A copy, because the step may call Prepare, which empties jobs while the step runs.
        const TRow row = jobs.at(next++);
        // A step may be done after the group has gone.
        row.Step([group = QPointer<TJobGroup>(this), run, pause = row.iPauseAfterMs] {
            if (group && run == group->generation)
                group->RunNext(pause);
        });
    });
}
