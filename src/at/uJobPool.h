#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

class QTimer;
class TJobGroup;

// Jobs that run later on the main thread: once after a delay, whenever a named signal is raised, or
// one after another as an ordered group. Clear() removes every pending job at once, whoever posted
// it; that is how a new config-mode handshake ends an unfinished one.
class TJobPool : public QObject
{
    Q_OBJECT
public:
    using TJob = std::function<void()>;

    explicit TJobPool(QObject* parent = nullptr);
    ~TJobPool() override;

    // Runs job once, AiMs milliseconds from now, unless the pool is cleared first.
    void Delay(int AiMs, TJob job);
    // Runs job every time the signal is raised, until the waits on it are removed.
    void WaitSignal(const QString& signalName, TJob job);
    void ClearSignalWaits(const QString& signalName);
    // Raises a named signal: the jobs waiting on it run now, in the order they were registered.
    void Signal(const QString& signalName);

    // Removes every pending job: delayed jobs, signal waits and the rows of groups not yet started.
    void Clear();
    int PendingCount() const;

private:
    friend class TJobGroup;
    void AddGroup(TJobGroup* group);

    QVector<QTimer*> delayed;
    QHash<QString, QVector<TJob>> waits;
    QVector<QPointer<TJobGroup>> groups;
};

// An ordered group of jobs: each job starts when the one before it is done and its pause after it
// has passed, on a timer, so that nothing waits inside a job. A plain job is done when it returns;
// a step says when it is done (after a wait of its own). Cancelling stops the rows not yet started,
// during a pause too; a running job finishes.
class TJobGroup : public QObject
{
    Q_OBJECT
public:
    // A job that calls ADone once it is done.
    using TStep = std::function<void(const TJobPool::TJob& ADone)>;

    explicit TJobGroup(TJobPool& pool, QObject* parent = nullptr);

    // Drops the jobs of an earlier run that never started.
    void Prepare();
    // AiPauseAfterMs: how long the group rests after the job before the next one starts.
    void Add(TJobPool::TJob job, int AiPauseAfterMs = 0);
    void AddStep(TStep step, int AiPauseAfterMs = 0);
    void Run();
    void Cancel();
    bool IsRunning() const { return running; }
    int PendingCount() const { return int(jobs.size()) - next; }

signals:
    void Finished();

private:
    void RunNext(int AiAfterMs);

    struct TRow
    {
        TStep Step;
        int iPauseAfterMs = 0;
    };
    QVector<TRow> jobs;
    int next = 0;
    bool running = false;
    // Bumped on every Prepare/Cancel so a step posted for an earlier run does nothing.
    quint64 generation = 0;
};
