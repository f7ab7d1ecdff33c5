#pragma once

#include "uProvisionRecord.h"
#include "uRecordsTarget.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <optional>

class QSqlError;

// Which records a reader wants; empty parts take every record.
struct TRecordFilter
{
    enum class TResult
    {
        Any,
        Passed,
        Failed
    };
    QString sMac;
    QDateTime Since;
    TResult Result = TResult::Any;
    // Only the records the line's server refused (a station's file).
    bool bUndelivered = false;
};

// A record waiting in the station's outbox for the line's server: its place in the queue and its
// column values, as Insert takes them.
struct TQueuedRecord
{
    qint64 iSeq = 0;
    QStringList Values;
};

// A queued record the line's server refused, by id, with the server's reason.
struct TRefusedRecord
{
    QString sId;
    QString sReason;
};

// One connection to a records database, used on the thread that opened it. Every method answers
// false (or nothing) on a database error and keeps the reason in LastError().
class TRecordStore
{
public:
    TRecordStore();
    ~TRecordStore();
    TRecordStore(const TRecordStore&) = delete;
    TRecordStore& operator=(const TRecordStore&) = delete;

    // Opens and migrates the database; a station's file (and its folder) is created when missing.
    bool Open(const TRecordsTarget& ATarget);
    void Close();
    bool IsOpen() const { return FDb.isOpen(); }
    QString LastError() const { return FsError; }
    // Whether the last failure was the server refusing the data itself (a text its encoding cannot
    // hold, a value out of range), which sending it again cannot change.
    bool LastWasRefusal() const { return FbRefusal; }

    // The values of a record's columns, in their order: one row for Insert.
    static QStringList ColumnValues(const TProvisionRecord& ARecord);
    // Adds the records' rows (a few hundred at most) in their order, all or none; one whose id is
    // there already is skipped, so a delivery that is repeated after a lost answer leaves no double.
    // Texts are kept as given: the station's file holds no NUL character (see Keep).
    bool Insert(const QList<QStringList>& ARows);
    // The station's file: keeps the records and, with AbQueue, puts them in the outbox in the same
    // transaction, so none is kept without being queued. NUL characters are replaced as they are
    // kept, each record noting where.
    bool Keep(const QList<TProvisionRecord>& ARecords, bool AbQueue);
    bool Keep(const TProvisionRecord& ARecord, bool AbQueue) { return Keep(QList{ARecord}, AbQueue); }
    // The oldest queued records, at most AiMax.
    QList<TQueuedRecord> Queued(int AiMax);
    int QueuedCount();
    // Takes the delivered records, up to and including AiSeq, out of the outbox; those among them
    // that the server refused are set aside with its reason, in the same transaction.
    bool Unqueue(qint64 AiSeq, const QList<TRefusedRecord>& ARefused = {});
    // In time order, oldest first; empty on a database error.
    std::optional<QList<TProvisionRecord>> Find(const TRecordFilter& AFilter);

private:
    bool Failed(const QString& AsError);
    bool Failed(const QSqlError& AError);
    void WarmUpInsert();
    QSqlQuery PreparedInsert(const QString& AsTable, const QString& AsColumns, int AiValues);
    bool InsertRecord(QSqlQuery& AInsert, const TProvisionRecord& ARecord);
    // "(v1, v2, ...)" with each value quoted by the driver.
    QString QuotedRow(const QStringList& AValues) const;

    QSqlDatabase FDb;
    bool FbServer = false;
    QString FsConnection;
    QString FsError;
    bool FbRefusal = false;
};
