#include "uRecordWriter.h"

#include "uRecordStore.h"

#include <QTimer>
#include <chrono>
#include <utility>

namespace {

// Records handed to the server in one statement.
constexpr int DeliveryBatch = 200;
constexpr int KeepRetryMs = 1000;
// A delivery waits this long for more records: each costs the server a commit of some milliseconds,
// and the modules of a batch end within a few. A flush or the end delivers at once.
constexpr int DeliveryGatherMs = 100;

} // namespace

// Lives on the writer's thread; every database connection is opened and used there.
class TRecordWorker : public QObject
{
    Q_OBJECT
public:
    TRecordWorker(TRecordWriter& AOwner, const TRecordsTarget& AStation,
                  const std::optional<TRecordsTarget>& AServer, int AiRetryMs)
        : FOwner(AOwner)
        , FStationTarget(AStation)
        , FServerTarget(AServer)
        , FRetry(this)
        , FDeliverSoon(this)
        , FKeepSoon(this)
    {
        FRetry.setSingleShot(true);
        FRetry.setInterval(AiRetryMs);
        connect(&FRetry, &QTimer::timeout, this, &TRecordWorker::Deliver);
        FDeliverSoon.setSingleShot(true);
        FDeliverSoon.setInterval(DeliveryGatherMs);
        connect(&FDeliverSoon, &QTimer::timeout, this, &TRecordWorker::Deliver);
        FKeepSoon.setSingleShot(true);
        FKeepSoon.setInterval(0);
        connect(&FKeepSoon, &QTimer::timeout, this, &TRecordWorker::KeepWaiting);
    }

    // A server that cannot be reached now is tried again at the retry interval, as after a failed delivery.
    void Prepare()
    {
        if (OpenStation() && FServerTarget && !OpenServer())
            FRetry.start();
    }

    void Keep(const TProvisionRecord& ARecord)
    {
        // Records handed over together, as a batch's modules end, are kept in one transaction: one
        // sync of the file for the lot instead of one each.
        FWaiting.append(ARecord);
        FKeepSoon.start(0);
    }

    void KeepWaiting()
    {
        FKeepSoon.stop();
        if (FWaiting.isEmpty())
            return;
        // A record handed over is never dropped: while the station's file cannot take it (busy,
        // full, missing), it waits here and is tried again.
        if (!OpenStation()) {
            FKeepSoon.start(KeepRetryMs);
            return;
        }
        if (!FStation.Keep(FWaiting, FServerTarget.has_value())) {
            emit FOwner.Problem(QStringLiteral("%1 record(s) not kept yet: %2")
                                    .arg(FWaiting.size())
                                    .arg(FStation.LastError()));
            FKeepSoon.start(KeepRetryMs);
            return;
        }
        const QList<TProvisionRecord> records = std::exchange(FWaiting, {});
        for (const TProvisionRecord& record : records)
            emit FOwner.Kept(record.sId);
        // Without a server, kept is all there is to do.
        if (!FServerTarget)
            FOwner.ReportQueued(FFlushServed, 0);
        // Not restarted by later records, so a steady stream is still delivered every so often.
        if (FServerTarget && !FDeliverSoon.isActive())
            FDeliverSoon.start();
    }

    // Everything handed over before flush request AiTicket is in hand; deliver it now. Should that
    // not empty the queue, the retries that follow report when it is.
    void Flush(quint64 AiTicket)
    {
        FFlushServed = AiTicket;
        Deliver();
    }

    // Delivers what the outbox holds; answers how many records are still queued (-1: unknown).
    int Deliver()
    {
        const int left = DeliverQueued();
        FOwner.ReportQueued(FFlushServed, left);
        return left;
    }

    void Close()
    {
        KeepWaiting();
        if (!FWaiting.isEmpty())
            emit FOwner.Problem(
                QStringLiteral("%1 record(s) lost: the station's records file could not take them")
                    .arg(FWaiting.size()));
        FRetry.stop();
        FDeliverSoon.stop();
        FServer.Close();
        FStation.Close();
    }

private:
    int DeliverQueued()
    {
        KeepWaiting();
        if (!FWaiting.isEmpty())
            return -1;
        if (!FServerTarget || !OpenStation())
            return FServerTarget ? -1 : 0;
        if (FRetry.isActive())
            return FStation.QueuedCount();
        while (true) {
            const QList<TQueuedRecord> queued = FStation.Queued(DeliveryBatch);
            if (queued.isEmpty())
                break;
            QList<TRefusedRecord> refused;
            if (!OpenServer() || !SendToServer(queued, &refused)) {
                FRetry.start();
                break;
            }
            if (!FStation.Unqueue(queued.last().iSeq, refused)) {
                emit FOwner.Problem(FStation.LastError());
                FRetry.start();
                break;
            }
        }
        const int left = FStation.QueuedCount();
        emit FOwner.QueueChanged(left);
        return left;
    }

    bool OpenStation()
    {
        if (FStation.IsOpen() || FStation.Open(FStationTarget))
            return true;
        emit FOwner.Problem(FStation.LastError());
        return false;
    }

    bool OpenServer()
    {
        if (FServer.IsOpen() || FServer.Open(*FServerTarget))
            return true;
        emit FOwner.Problem(FServer.LastError());
        return false;
    }

    // Delivers the batch in one statement; should the server refuse a record of it, record by record.
    // False when the server could not be told.
    bool SendToServer(const QList<TQueuedRecord>& AQueued, QList<TRefusedRecord>* ARefused)
    {
        QList<QStringList> rows;
        for (const TQueuedRecord& queued : AQueued)
            rows.append(queued.Values);
        if (FServer.Insert(rows) || (FServer.LastWasRefusal() && SendOneByOne(AQueued, ARefused)))
            return true;
        // The connection may be broken; the next attempt opens a fresh one.
        emit FOwner.Problem(FServer.LastError());
        FServer.Close();
        return false;
    }

    // Each record alone: those the server refuses are set aside in ARefused with its reason, the
    // others delivered, so that one record never holds up the rest.
    bool SendOneByOne(const QList<TQueuedRecord>& AQueued, QList<TRefusedRecord>* ARefused)
    {
        for (const TQueuedRecord& queued : AQueued) {
            if (FServer.Insert({queued.Values}))
                continue;
            if (!FServer.LastWasRefusal())
                return false;
            // The id comes first among a record's columns.
            const QString id = queued.Values.first();
            ARefused->append({id, FServer.LastError()});
            emit FOwner.Problem(QStringLiteral("the line's server refused record %1, which stays on this "
                                               "station only: %2")
                                    .arg(id, FServer.LastError()));
        }
        return true;
    }

    TRecordWriter& FOwner;
    TRecordsTarget FStationTarget;
    std::optional<TRecordsTarget> FServerTarget;
    TRecordStore FStation;
    TRecordStore FServer;
    QTimer FRetry;
    QTimer FDeliverSoon;
    QTimer FKeepSoon;
    QList<TProvisionRecord> FWaiting;
    quint64 FFlushServed = 0;
};

TRecordWriter::TRecordWriter(const TRecordsTarget& AStation, const std::optional<TRecordsTarget>& AServer,
                             int AiRetryMs, QObject* AParent)
    : QObject(AParent)
    , FWorker(new TRecordWorker(*this, AStation, AServer, AiRetryMs))
{
    FThread.setObjectName(QStringLiteral("records"));
    FWorker->moveToThread(&FThread);
    connect(&FThread, &QThread::finished, FWorker, &QObject::deleteLater);
    FThread.start();
}

TRecordWriter::~TRecordWriter()
{
    QMetaObject::invokeMethod(
        FWorker,
        [worker = FWorker] {
            worker->Deliver();
            worker->Close();
        },
        Qt::BlockingQueuedConnection);
    FThread.quit();
    FThread.wait();
}

void TRecordWriter::Prepare()
{
    QMetaObject::invokeMethod(
        FWorker, [worker = FWorker] { worker->Prepare(); }, Qt::QueuedConnection);
}

void TRecordWriter::Write(const TProvisionRecord& ARecord)
{
    QMetaObject::invokeMethod(
        FWorker, [worker = FWorker, ARecord] { worker->Keep(ARecord); }, Qt::QueuedConnection);
}

bool TRecordWriter::Flush(int AiTimeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(AiTimeoutMs);
    std::unique_lock<std::mutex> lock(FFlushLock);
    const quint64 ticket = ++FFlushAsked;
    lock.unlock();
    QMetaObject::invokeMethod(
        FWorker, [worker = FWorker, ticket] { worker->Flush(ticket); }, Qt::QueuedConnection);
    lock.lock();
    // One delivery attempt is always waited for, however short the time given.
    FFlushReported.wait(lock, [&] { return FFlushServed >= ticket; });
    return FFlushReported.wait_until(lock, deadline, [&] { return FQueued == 0; });
}

void TRecordWriter::ReportQueued(quint64 AiServed, int AiQueued)
{
    {
        const std::lock_guard<std::mutex> lock(FFlushLock);
        FFlushServed = AiServed;
        FQueued = AiQueued;
    }
    FFlushReported.notify_all();
}

#include "uRecordWriter.moc"
