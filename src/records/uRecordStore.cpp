#include "uRecordStore.h"

#include "uRecordSchema.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>
#include <atomic>

namespace {

// Long enough for eight processes committing to one file at once.
constexpr int SqliteBusyTimeoutMs = 30000;
constexpr int ServerConnectTimeoutSeconds = 3;
constexpr int WalRetryMs = 20;
// SQLite's code for a file another connection holds.
const char* const SqliteBusy = "5";

const QString RecordColumns = QStringLiteral("id, time_utc, station, operator, tool, tool_version, kind, "
                                             "link, mac, node_id, version, result, error, details");
constexpr int RecordColumnCount = 14;
// The outbox names the records it holds; the station's records table, as r, has their columns.
const QString QueuedRecords = QStringLiteral("outbox o JOIN records r ON r.id = o.id");
const QString ColumnsOfR =
    QStringLiteral("r.") + RecordColumns.split(QStringLiteral(", ")).join(QStringLiteral(", r."));

// The classes of SQLSTATE in which PostgreSQL refuses the data of a statement rather than the
// statement's form, the user's rights or the connection: a data exception (a character the
// database's encoding lacks), an integrity constraint, a size limit.
const QStringList RefusedDataClasses{QStringLiteral("22"), QStringLiteral("23"), QStringLiteral("54")};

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
    record.TakeDetailsJson(QJsonDocument::fromJson(ARow.value(13).toString().toUtf8()).object());
    record.sUndelivered = ARow.value(14).toString();
    return record;
}

// A station's records hold each word's values, the module's KEY among them: its folder and files
// are for its user alone, those an older program made as well.
void MakePrivate(const QString& AsFile)
{
    const QString folder = QFileInfo(AsFile).absolutePath();
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QFile::Permissions private_ = QFile::ReadOwner | QFile::WriteOwner;
    // Made before SQLite makes it, so it is never readable by others for a moment.
    if (!QFileInfo::exists(AsFile))
        QFile(AsFile).open(QIODevice::WriteOnly | QIODevice::NewOnly, private_);
    for (const QString& file : {AsFile, AsFile + QStringLiteral("-wal"), AsFile + QStringLiteral("-shm")})
        if (QFileInfo::exists(file))
            QFile::setPermissions(file, private_);
}

// A killed process leaves no half-written record behind; a committed record survives a crash.
// Changing the journal mode takes the file for a moment, and SQLite does not wait for that as it waits
// for a statement: when several processes open a new file at once, the mode is tried again within the
// busy time-out. The answer is checked, as a mode that could not be changed is answered with the old
// one.
bool UseWal(QSqlDatabase& ADb, QString* AsWhy)
{
    const QDeadlineTimer deadline(SqliteBusyTimeoutMs);
    QSqlQuery pragma(ADb);
    while (!pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) {
        if (pragma.lastError().nativeErrorCode() != QLatin1String(SqliteBusy) || deadline.hasExpired()) {
            *AsWhy = pragma.lastError().text();
            return false;
        }
        QThread::msleep(WalRetryMs);
    }
    const QString mode = pragma.next() ? pragma.value(0).toString() : QString();
    if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        *AsWhy = QStringLiteral("the file stays in journal mode \"%1\"").arg(mode);
        return false;
    }
    if (pragma.exec(QStringLiteral("PRAGMA synchronous=FULL")))
        return true;
    *AsWhy = pragma.lastError().text();
    return false;
}

} // namespace

TRecordStore::TRecordStore()
    : FsConnection(NextConnectionName())
{}

TRecordStore::~TRecordStore()
{
    Close();
}

bool TRecordStore::Failed(const QString& AsError)
{
    FsError = AsError;
    FbRefusal = false;
    return false;
}

bool TRecordStore::Failed(const QSqlError& AError)
{
    // One line: a reason is also shown beside a record.
    Failed(AError.text().simplified());
    FbRefusal = FbServer && RefusedDataClasses.contains(AError.nativeErrorCode().left(2));
    return false;
}

bool TRecordStore::Open(const TRecordsTarget& ATarget)
{
    Close();
    if (!QSqlDatabase::isDriverAvailable(ATarget.sDriver))
        return Failed(QStringLiteral("Qt's SQL driver %1 is not installed").arg(ATarget.sDriver));
    FDb = QSqlDatabase::addDatabase(ATarget.sDriver, FsConnection);
    FDb.setDatabaseName(ATarget.sDatabase);
    FbServer = ATarget.IsServer();
    if (FbServer) {
        FDb.setHostName(ATarget.sHost);
        FDb.setPort(ATarget.iPort);
        FDb.setUserName(ATarget.sUser);
        // The URL's own settings come last, so that its connect_timeout counts.
        QString options = QStringLiteral("connect_timeout=%1").arg(ServerConnectTimeoutSeconds);
        if (!ATarget.Options.isEmpty())
            options += QLatin1Char(';') + ATarget.ClientOptions();
        FDb.setConnectOptions(options);
    } else {
        MakePrivate(ATarget.sDatabase);
        FDb.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(SqliteBusyTimeoutMs));
    }
    const QString where = ATarget.Display();
    if (!FDb.open()) {
        const QString why = FDb.lastError().text().trimmed();
        Close();
        return Failed(QStringLiteral("cannot open the records database %1: %2").arg(where, why));
    }
    QString why;
    if (!ATarget.IsServer() && !UseWal(FDb, &why)) {
        Close();
        return Failed(QStringLiteral("the records database %1 cannot keep a journal: %2").arg(where, why));
    }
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
    for (const QString& value : ColumnValues(ARecord))
        AInsert.addBindValue(value);
    return AInsert.exec() || Failed(AInsert.lastError());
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
    return insert.exec(QStringLiteral("INSERT INTO records (%1) VALUES %2 ON CONFLICT (id) DO NOTHING")
                           .arg(RecordColumns, rows.join(QStringLiteral(", ")))) ||
           Failed(insert.lastError());
}

bool TRecordStore::Keep(const QList<TProvisionRecord>& ARecords, bool AbQueue)
{
    if (!FDb.transaction())
        return Failed(FDb.lastError());
    QSqlQuery insert = PreparedInsert(QStringLiteral("records"), RecordColumns, RecordColumnCount);
    QSqlQuery queue = PreparedInsert(QStringLiteral("outbox"), QStringLiteral("id"), 1);
    bool ok = true;
    for (TProvisionRecord record : ARecords) {
        record.ReplaceNuls();
        ok = InsertRecord(insert, record);
        if (ok && AbQueue) {
            queue.addBindValue(record.sId);
            ok = queue.exec() || Failed(queue.lastError());
        }
        if (!ok)
            break;
    }
    if (!ok) {
        FDb.rollback();
        return false;
    }
    return FDb.commit() || Failed(FDb.lastError());
}

QList<TQueuedRecord> TRecordStore::Queued(int AiMax)
{
    // The columns as the station keeps them, handed on as they are: no record is rebuilt to be
    // written out again.
    QList<TQueuedRecord> queued;
    QSqlQuery query(FDb);
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT o.seq, %1 FROM %2 ORDER BY o.seq LIMIT ?").arg(ColumnsOfR, QueuedRecords));
    query.addBindValue(AiMax);
    if (!query.exec()) {
        Failed(query.lastError());
        return queued;
    }
    while (query.next()) {
        TQueuedRecord record{query.value(0).toLongLong(), {}};
        // A record an older program kept may hold a NUL, which would cut the server's statement.
        for (int column = 1; column <= RecordColumnCount; ++column)
            record.Values << WithoutNuls(query.value(column).toString());
        queued.append(record);
    }
    return queued;
}

int TRecordStore::QueuedCount()
{
    QSqlQuery query(FDb);
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QueuedRecords)) || !query.next()) {
        Failed(query.lastError());
        return -1;
    }
    return query.value(0).toInt();
}

bool TRecordStore::Unqueue(qint64 AiSeq, const QList<TRefusedRecord>& ARefused)
{
    // Not synced: should a crash undo this, the records are delivered again and the server, which
    // skips an id it has, keeps them once (or refuses them again).
    QSqlQuery pragma(FDb);
    pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    bool ok = FDb.transaction() || Failed(FDb.lastError());
    QSqlQuery aside(FDb);
    aside.prepare(QStringLiteral("INSERT INTO undelivered (id, refused_utc, reason) VALUES (?, ?, ?) "
                                 "ON CONFLICT (id) DO NOTHING"));
    const QString now = RecordTimeText(QDateTime::currentDateTimeUtc());
    for (int i = 0; ok && i < ARefused.size(); ++i) {
        aside.addBindValue(ARefused[i].sId);
        aside.addBindValue(now);
        aside.addBindValue(ARefused[i].sReason);
        ok = aside.exec() || Failed(aside.lastError());
    }
    QSqlQuery query(FDb);
    query.prepare(QStringLiteral("DELETE FROM outbox WHERE seq <= ?"));
    query.addBindValue(AiSeq);
    ok = ok && (query.exec() || Failed(query.lastError()));
    if (ok)
        ok = FDb.commit() || Failed(FDb.lastError());
    else
        FDb.rollback();
    pragma.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    return ok;
}

std::optional<QList<TProvisionRecord>> TRecordStore::Find(const TRecordFilter& AFilter)
{
    QList<TProvisionRecord> records;
    // A server refuses nothing it holds.
    if (FbServer && AFilter.bUndelivered)
        return records;
    QStringList conditions;
    QVariantList values;
    if (!AFilter.sMac.isEmpty()) {
        conditions << QStringLiteral("r.mac = ?");
        values << AFilter.sMac;
    }
    if (AFilter.Since.isValid()) {
        conditions << QStringLiteral("r.time_utc >= ?");
        values << RecordTimeText(AFilter.Since);
    }
    if (AFilter.Result == TRecordFilter::TResult::Passed)
        conditions << QStringLiteral("r.result = 'ok'");
    else if (AFilter.Result == TRecordFilter::TResult::Failed)
        conditions << QStringLiteral("r.result <> 'ok'");
    if (AFilter.bUndelivered)
        conditions << QStringLiteral("u.reason IS NOT NULL");
    // A station's file notes beside each record whether the line's server refused it.
    QString sql = FbServer ? QStringLiteral("SELECT %1, '' FROM records r").arg(ColumnsOfR)
                           : QStringLiteral("SELECT %1, COALESCE(u.reason, '') FROM records r LEFT JOIN "
                                            "undelivered u ON u.id = r.id")
                                 .arg(ColumnsOfR);
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY r.time_utc, r.seq");
    QSqlQuery query(FDb);
    query.setForwardOnly(true);
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        Failed(query.lastError());
        return std::nullopt;
    }
    while (query.next())
        records.append(RecordOfRow(query));
    return records;
}
