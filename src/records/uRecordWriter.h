#pragma once

#include "uProvisionRecord.h"
#include "uRecordsTarget.h"

#include <QObject>
#include <QThread>
#include <condition_variable>
#include <mutex>
#include <optional>

class TRecordWorker;

// Keeps records on a worker thread, so recording never holds up the caller: each record goes into
// the station's file and, when a line's server is set, into its outbox in the same transaction; the
// outbox is delivered to the server in order, and a record leaves it only after the server has
// committed it, or refused it for its content (it is then set aside on the station with the
// server's reason, and delivery goes on). While the server cannot be reached, delivery is tried
// again every retry interval.
class TRecordWriter : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultRetryMs = 5000;

    TRecordWriter(const TRecordsTarget& AStation, const std::optional<TRecordsTarget>& AServer,
                  int AiRetryMs = DefaultRetryMs, QObject* AParent = nullptr);
    // Keeps what was handed over, then tries one last delivery.
    ~TRecordWriter() override;

    // Opens the databases on the writer's thread now, so a short run's records find them ready
    // instead of waiting at its end for the connection and the schema check. Returns at once.
    void Prepare();
    // Returns at once.
    void Write(const TProvisionRecord& ARecord);
    // Waits until every record handed over is kept and the outbox is empty, at most AiTimeoutMs;
    // false when records are still queued then (they go with a later delivery).
    bool Flush(int AiTimeoutMs);

signals:
    // Emitted from the worker thread.
    void Kept(const QString& AsId);
    void Problem(const QString& AsText);
    void QueueChanged(int AiQueued);

private:
    friend class TRecordWorker;
    // From the worker thread after each delivery: how many records are left once the flush requests
    // up to AiServed have been taken in.
    void ReportQueued(quint64 AiServed, int AiQueued);

    QThread FThread;
    TRecordWorker* FWorker;
    std::mutex FFlushLock;
    std::condition_variable FFlushReported;
    quint64 FFlushAsked = 0;  // the caller's flush requests
    quint64 FFlushServed = 0; // the latest the worker has taken in
    int FQueued = -1;         // records left at the latest report (-1: unknown)
};
