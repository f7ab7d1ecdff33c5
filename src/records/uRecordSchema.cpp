/*
 * Upgrades a records database by running the table of steps below against it, under one lock held
 * from before the stored version is read until the commit or rollback. PrepareRecordSchema takes
 * the lock, compares the stored version with the target for the driver in use, and lets Migrate
 * run what lies between. The version lives in the database itself, in schema_version, and is
 * rewritten in the same transaction as the tables, so the two cannot disagree.
 */
#include "uRecordSchema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

// A step's statements, with %SEQ% standing for the driver's auto-numbered key.
struct TMigration
{
    int iVersion;
    bool bStationOnly; // the station's own file only, never the server
    QStringList Statements;
};

// Run in list order, so versions must ascend. A station's file at version 0 takes all four
// entries, creating outbox with its record column and then dropping it; one at version 2 takes
// only the last. Changing an old step does not reach databases already at its version.
const TMigration Migrations[] = {
    {1,
     false,
     {QStringLiteral("CREATE TABLE records (seq %SEQ%, id TEXT NOT NULL UNIQUE, time_utc TEXT NOT NULL, "
                     "station TEXT NOT NULL, operator TEXT NOT NULL, tool TEXT NOT NULL, tool_version TEXT "
                     "NOT NULL, kind TEXT NOT NULL, link TEXT NOT NULL, mac TEXT NOT NULL, node_id TEXT NOT "
                     "NULL, version TEXT NOT NULL, result TEXT NOT NULL, error TEXT NOT NULL, details TEXT "
                     "NOT NULL)"),
      QStringLiteral("CREATE INDEX records_mac ON records (mac, time_utc)"),
      QStringLiteral("CREATE INDEX records_time ON records (time_utc)")}},
    {1,
     true,
     {QStringLiteral("CREATE TABLE outbox (seq %SEQ%, id TEXT NOT NULL UNIQUE, record TEXT NOT NULL)")}},
    {2, true, {QStringLiteral("ALTER TABLE outbox DROP COLUMN record")}},
    {3,
     true,
     {QStringLiteral(
         "CREATE TABLE undelivered (seq %SEQ%, id TEXT NOT NULL UNIQUE, refused_utc TEXT NOT NULL, "
         "reason TEXT NOT NULL)")}},
};

bool IsPostgres(const QSqlDatabase& ADb)
{
    return ADb.driverName() == QLatin1String("QPSQL");
}

// Writes AsError only on failure, so a chain joined by && stops with the text of the statement
// that failed.
bool Exec(QSqlDatabase& ADb, const QString& AsSql, QString* AsError)
{
    QSqlQuery query(ADb);
    if (query.exec(AsSql))
        return true;
    if (AsError)
        *AsError = query.lastError().text();
    return false;
}

// Takes the write lock now, so two processes never migrate the same file or server at once.
bool BeginExclusive(QSqlDatabase& ADb, QString* AsError)
{
    if (!IsPostgres(ADb))
        return Exec(ADb, QStringLiteral("BEGIN IMMEDIATE"), AsError);
    // The advisory lock belongs to the transaction: COMMIT or ROLLBACK releases it.
    return Exec(ADb, QStringLiteral("BEGIN"), AsError) &&
           Exec(ADb, QStringLiteral("SELECT pg_advisory_xact_lock(7303001)"), AsError);
}

// Whether the table is there, as an unqualified name finds it: on a server, in whichever schema of
// the search path holds it (the driver's list names tables outside "public" with their schema).
bool HasTable(QSqlDatabase& ADb, const QString& AsTable)
{
    QSqlQuery query(ADb);
    query.prepare(IsPostgres(ADb) ? QStringLiteral("SELECT to_regclass(?) IS NOT NULL")
                                  : QStringLiteral("SELECT COUNT(*) > 0 FROM sqlite_master WHERE type = "
                                                   "'table' AND name = ?"));
    query.addBindValue(AsTable);
    return query.exec() && query.next() && query.value(0).toBool();
}

// The stored version: 0 for an empty database, -1 on failure.
int StoredVersion(QSqlDatabase& ADb, QString* AsError)
{
    if (!HasTable(ADb, QStringLiteral("schema_version")) &&
        !Exec(ADb, QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)"), AsError))
        return -1;
    QSqlQuery query(ADb);
    if (!query.exec(QStringLiteral("SELECT MAX(version) FROM schema_version"))) {
        if (AsError)
            *AsError = query.lastError().text();
        return -1;
    }
    // MAX over an empty table gives one row holding NULL, which toInt turns into 0.
    return query.next() ? query.value(0).toInt() : 0;
}

// Must rise together with the steps: a database already at this version is not migrated, whatever
// the list holds.
int TargetVersion(const QSqlDatabase& ADb)
{
    return IsPostgres(ADb) ? ServerSchemaVersion : StationSchemaVersion;
}

bool Migrate(QSqlDatabase& ADb, int AiFrom, QString* AsError)
{
    const QString seq = IsPostgres(ADb) ? QStringLiteral("BIGSERIAL PRIMARY KEY")
                                        : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    for (const TMigration& step : Migrations) {
        if (step.iVersion <= AiFrom || (step.bStationOnly && IsPostgres(ADb)))
            continue;
        // A copy of each statement, as replace changes the string in place and the list is const.
        for (QString sql : step.Statements)
            if (!Exec(ADb, sql.replace(QStringLiteral("%SEQ%"), seq), AsError))
                return false;
    }
    // Leaves a single row, holding the target rather than the last step's version.
    return Exec(ADb, QStringLiteral("DELETE FROM schema_version"), AsError) &&
           Exec(ADb,
                QStringLiteral("INSERT INTO schema_version (version) VALUES (%1)").arg(TargetVersion(ADb)),
                AsError);
}

} // namespace

bool PrepareRecordSchema(QSqlDatabase& ADb, QString* AsError)
{
    if (!BeginExclusive(ADb, AsError))
        return false;
    // Read under the lock: a process that waited here sees the version the other one committed,
    // and finds nothing left to do.
    const int stored = StoredVersion(ADb, AsError);
    const int target = TargetVersion(ADb);
    bool ok = stored >= 0;
    if (ok && stored > target) {
        if (AsError)
            *AsError =
                QStringLiteral("the records database has schema version %1, newer than version %2 that "
                               "this program knows; use a newer program with it")
                    .arg(stored)
                    .arg(target);
        ok = false;
    } else if (ok && stored < target) {
        ok = Migrate(ADb, stored, AsError);
    }
    // A rollback's own error goes here, so AsError keeps the reason for it.
    QString ignored;
    return Exec(ADb, ok ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"), ok ? AsError : &ignored) &&
           ok;
}
