/*
 * Wraps one Qt SQL connection to either a station's SQLite file or the line's server, both with
 * the same records table. On the station, Keep stores records and queues their ids, Queued reads
 * the oldest back as plain column values, and Unqueue removes them once Insert on the server's
 * store has succeeded. Rows travel as string lists in the order of RecordColumns, which
 * ColumnValues writes and RecordOfRow reads by index. Open has to succeed before the database
 * calls, and a failure leaves its text in FsError.
 */
#include "uRecordStore.h"

#include "uRecordSchema.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>

namespace {

// Long enough for eight processes committing to one file at once.
constexpr int SqliteBusyTimeoutMs = 30000;
constexpr int ServerConnectTimeoutSeconds = 3;

// The order is a contract: ColumnValues lists its values in it, RecordOfRow reads them by position
// (id is 0, details is 13), and RecordColumnCount has to match its length.
const QString RecordColumns = QStringLiteral("id, time_utc, station, operator, tool, tool_version, kind, "
                                             "link, mac, node_id, version, result, error, details");
constexpr int RecordColumnCount = 14;
// The outbox names the records it holds; the station's records table has their columns.
const QString QueuedRecords = QStringLiteral("outbox o JOIN records r ON r.id = o.id");
// Gives "r.id, r.time_utc, ...": the prefix is needed because both joined tables have an id. It is
// built from RecordColumns, so it has to stay below it to be initialized after it.
const QString QueuedColumns =
    QStringLiteral("r.") + RecordColumns.split(QStringLiteral(", ")).join(QStringLiteral(", r."));

// Qt keeps connections in a registry by name, and adding a name twice replaces the first
// connection. The atomic counter gives each store its own name (suffix 1, 2, 3, ...), even when
// stores are created on different threads.
QString NextConnectionName()
{
    static std::atomic_int count{0};
    return QStringLiteral("tarvo-records-%1").arg(++count);
}

QString CompactJson(const QJsonObject& AObject)
{
    return QString::fromUtf8(QJsonDocument(AObject).toJson(QJsonDocument::Compact));
}

TProvisionRecord RecordOfRow(const QSqlQuery& ARow)
{
    TProvisionRecord record;
    record.sId = ARow.value(0).toString();
    record.Time = QDateTime::fromString(ARow.value(1).toString(), Qt::ISODateWithMs);
    record.sStation = ARow.value(2).toString();
    record.sOperator = ARow.value(3).toString();
    record.sTool = ARow.value(4).toString();
    record.sToolVersion = ARow.value(5).toString();
    record.sKind = ARow.value(6).toString();
    record.sLink = ARow.value(7).toString();
    record.sMac = ARow.value(8).toString();
    record.sNodeId = ARow.value(9).toString();
    record.sVersion = ARow.value(10).toString();
    record.sResult = ARow.value(11).toString();
    record.sError = ARow.value(12).toString();
    // Details that do not parse as JSON become an empty object, so the row still yields a record
    // with its other columns.
    record.TakeDetailsJson(QJsonDocument::fromJson(ARow.value(13).toString().toUtf8()).object());
    return record;
}

} // namespace

TRecordStore::TRecordStore()
    : FsConnection(NextConnectionName())
{}

TRecordStore::~TRecordStore()
{
    Close();
}

// Returns false every time, so callers can write "exec() || Failed(...)" and record the error only
// when the call before it failed.
bool TRecordStore::Failed(const QString& AsError)
{
    FsError = AsError;
    return false;
}

bool TRecordStore::Open(const TRecordsTarget& ATarget)
{
    // Lets a store be opened again, for another target or after an error, under the same
    // connection name.
    Close();
    if (!QSqlDatabase::isDriverAvailable(ATarget.sDriver))
        return Failed(QStringLiteral("Qt's SQL driver %1 is not installed").arg(ATarget.sDriver));
    FDb = QSqlDatabase::addDatabase(ATarget.sDriver, FsConnection);
    FDb.setDatabaseName(ATarget.sDatabase);
    if (ATarget.IsServer()) {
        FDb.setHostName(ATarget.sHost);
        FDb.setPort(ATarget.iPort);
        FDb.setUserName(ATarget.sUser);
        FDb.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(ServerConnectTimeoutSeconds));
    } else {
        // SQLite creates a missing file but not the folder it belongs in.
        QDir().mkpath(QFileInfo(ATarget.sDatabase).absolutePath());
        FDb.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(SqliteBusyTimeoutMs));
    }
    const QString where = ATarget.Display();
    if (!FDb.open()) {
        // The text is copied before Close() drops the connection it comes from.
        const QString why = FDb.lastError().text().trimmed();
        Close();
        return Failed(QStringLiteral("cannot open the records database %1: %2").arg(where, why));
    }
    // Runs before the schema check, since SQLite cannot switch to WAL inside a transaction. The
    // journal mode stays with the file, but synchronous is a setting of the connection and has to
    // be set at each open.
    QSqlQuery pragma(FDb);
    // A killed process leaves no half-written record behind; a committed record survives a crash.
    if (!ATarget.IsServer() && (!pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
                                !pragma.exec(QStringLiteral("PRAGMA synchronous=FULL")))) {
        const QString why = pragma.lastError().text();
        Close();
        return Failed(QStringLiteral("the records database %1 cannot keep a journal: %2").arg(where, why));
    }
    QString why;
    if (!PrepareRecordSchema(FDb, &why)) {
        Close();
        return Failed(QStringLiteral("records database %1: %2").arg(where, why));
    }
    if (ATarget.IsServer())
        WarmUpInsert();
    FsError.clear();
    return true;
}

void TRecordStore::WarmUpInsert()
{
    // Plans an insert without running it: the server then has the table and its indexes at hand, and
    // the first delivery, which often comes at the end of a run that waits for it, does not load them.
    QSqlQuery plan(FDb);
    // EXPLAIN without ANALYZE plans the statement but does not execute it, so the empty record is
    // not stored. The result is ignored: a failure here costs only the head start and does not
    // fail Open.
    plan.exec(QStringLiteral("EXPLAIN INSERT INTO records (%1) VALUES %2 ON CONFLICT (id) DO NOTHING")
                  .arg(RecordColumns, QuotedRow(ColumnValues(TProvisionRecord()))));
}

void TRecordStore::Close()
{
    if (!FDb.isValid())
        return;
    FDb.close();
    // removeDatabase() expects no QSqlDatabase object to refer to the connection any more, so the
    // member is replaced by an invalid one first. That also makes a second Close() return at once.
    FDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(FsConnection);
}

// One statement prepared per transaction: on a server every preparation is a round trip.
QSqlQuery TRecordStore::PreparedInsert(const QString& AsTable, const QString& AsColumns, int AiValues)
{
    QSqlQuery query(FDb);
    // One mark per value: 3 gives "?, ?, ?".
    QStringList marks;
    for (int i = 0; i < AiValues; ++i)
        marks << QStringLiteral("?");
    query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (id) DO NOTHING")
                      .arg(AsTable, AsColumns, marks.join(QStringLiteral(", "))));
    return query;
}

QStringList TRecordStore::ColumnValues(const TProvisionRecord& ARecord)
{
    QStringList values;
    for (const QString& value :
         {ARecord.sId, RecordTimeText(ARecord.Time), ARecord.sStation, ARecord.sOperator, ARecord.sTool,
          ARecord.sToolVersion, ARecord.sKind, ARecord.sLink, ARecord.sMac, ARecord.sNodeId, ARecord.sVersion,
          ARecord.sResult, ARecord.sError, CompactJson(ARecord.DetailsJson())})
        values << (value.isNull() ? QStringLiteral("") : value);
    return values;
}

bool TRecordStore::InsertRecord(QSqlQuery& AInsert, const TProvisionRecord& ARecord)
{
    // Values are bound by position, and executing the query starts the count again, so one
    // prepared query serves record after record.
    for (const QString& value : ColumnValues(ARecord))
        AInsert.addBindValue(value);
    return AInsert.exec() || Failed(AInsert.lastError().text());
}

QString TRecordStore::QuotedRow(const QStringList& AValues) const
{
    QSqlField field(QString(), QMetaType(QMetaType::QString));
    QStringList quoted;
    for (const QString& value : AValues) {
        field.setValue(value);
        // The driver adds the quotes and doubles those inside the text: it's becomes 'it''s'.
        quoted << FDb.driver()->formatValue(field);
    }
    return QStringLiteral("(%1)").arg(quoted.join(QStringLiteral(", ")));
}

bool TRecordStore::Insert(const QList<QStringList>& ARows)
{
    // One plain statement, all or nothing, with the values quoted by the database's own driver: a
    // server answers every statement with a round trip, and takes the bound values of a prepared one
    // as parameters it converts one by one, several times slower for a batch.
    if (ARows.isEmpty())
        return true;
    QStringList rows;
    for (const QStringList& row : ARows)
        rows << QuotedRow(row);
    QSqlQuery insert(FDb);
    // Both texts go into one arg() call, which replaces the markers in a single pass. With chained
    // calls, a "%1" inside a record's text would be taken for a marker.
    return insert.exec(QStringLiteral("INSERT INTO records (%1) VALUES %2 ON CONFLICT (id) DO NOTHING")
                           .arg(RecordColumns, rows.join(QStringLiteral(", ")))) ||
           Failed(insert.lastError().text());
}

bool TRecordStore::Keep(const QList<TProvisionRecord>& ARecords, bool AbQueue)
{
    if (!FDb.transaction())
        return Failed(FDb.lastError().text());
    QSqlQuery insert = PreparedInsert(QStringLiteral("records"), RecordColumns, RecordColumnCount);
    QSqlQuery queue = PreparedInsert(QStringLiteral("outbox"), QStringLiteral("id"), 1);
    bool ok = true;
    // The first failure ends the loop and rolls back the records before it too. An id already in
    // the table is no failure: its row stays as it was, and with AbQueue the id is queued again
    // unless it is still waiting.
    for (const TProvisionRecord& record : ARecords) {
        ok = InsertRecord(insert, record);
        if (ok && AbQueue) {
            queue.addBindValue(record.sId);
            ok = queue.exec() || Failed(queue.lastError().text());
        }
        if (!ok)
            break;
    }
    if (!ok) {
        FDb.rollback();
        return false;
    }
    return FDb.commit() || Failed(FDb.lastError().text());
}

QList<TQueuedRecord> TRecordStore::Queued(int AiMax)
{
    // The columns as the station keeps them, handed on as they are: no record is rebuilt to be
    // written out again.
    QList<TQueuedRecord> queued;
    QSqlQuery query(FDb);
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT o.seq, %1 FROM %2 ORDER BY o.seq LIMIT ?").arg(QueuedColumns, QueuedRecords));
    query.addBindValue(AiMax);
    if (!query.exec()) {
        Failed(query.lastError().text());
        return queued;
    }
    while (query.next()) {
        TQueuedRecord record{query.value(0).toLongLong(), {}};
        // Column 0 is the queue's seq, so the record's own columns are 1 to 14.
        for (int column = 1; column <= RecordColumnCount; ++column)
            record.Values << query.value(column).toString();
        queued.append(record);
    }
    return queued;
}

int TRecordStore::QueuedCount()
{
    QSqlQuery query(FDb);
    // Counts through the same join as Queued, so the number covers just the rows Queued can
    // return.
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QueuedRecords)) || !query.next()) {
        Failed(query.lastError().text());
        return -1;
    }
    return query.value(0).toInt();
}

bool TRecordStore::Unqueue(qint64 AiSeq)
{
    // Not synced: should a crash undo this, the records are delivered again and the server, which
    // skips an id it has, keeps them once.
    QSqlQuery pragma(FDb);
    pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    QSqlQuery query(FDb);
    // Covers a whole batch because Queued returns the lowest seqs first: after a batch of 4, 5 and
    // 7, passing 7 removes those three, while a record queued meanwhile has a higher seq and
    // stays.
    query.prepare(QStringLiteral("DELETE FROM outbox WHERE seq <= ?"));
    query.addBindValue(AiSeq);
    const bool ok = query.exec() || Failed(query.lastError().text());
    // Restores full syncing for this connection, whether or not the delete worked, so the next
    // Keep is synced at its commit.
    pragma.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    return ok;
}

std::optional<QList<TProvisionRecord>> TRecordStore::Find(const TRecordFilter& AFilter)
{
    // Each "?" is added together with its value, so both lists keep the same order. With a MAC and
    // a start time the clause is "mac = ? AND time_utc >= ?"; with no filter there is no WHERE at
    // all.
    QStringList conditions;
    QVariantList values;
    if (!AFilter.sMac.isEmpty()) {
        conditions << QStringLiteral("mac = ?");
        values << AFilter.sMac;
    }
    if (AFilter.Since.isValid()) {
        conditions << QStringLiteral("time_utc >= ?");
        values << RecordTimeText(AFilter.Since);
    }
    if (AFilter.Result == TRecordFilter::TResult::Passed)
        conditions << QStringLiteral("result = 'ok'");
    else if (AFilter.Result == TRecordFilter::TResult::Failed)
        conditions << QStringLiteral("result <> 'ok'");
    QString sql = QStringLiteral("SELECT %1 FROM records").arg(RecordColumns);
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    // Records with the same millisecond follow in the order they were inserted.
    sql += QStringLiteral(" ORDER BY time_utc, seq");
    QList<TProvisionRecord> records;
    QSqlQuery query(FDb);
    query.setForwardOnly(true);
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        Failed(query.lastError().text());
        // Differs from an empty list, which means the query ran and matched no record.
        return std::nullopt;
    }
    while (query.next())
        records.append(RecordOfRow(query));
    return records;
}
