// Records in SQLite files: what is kept comes back whole, readers filter it, the schema is guarded,
// and a station's outbox reaches its server exactly once and in order. A record names its operator
// also where no login did.
#include "uRecordSchema.h"
#include "uRecordStore.h"
#include "uRecordWriter.h"

#include <QFile>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TRecordsTarget SqliteTarget(const QString& AsFile)
{
    TRecordsTarget target;
    target.sDriver = QStringLiteral("QSQLITE");
    target.sDatabase = AsFile;
    return target;
}

// Started() supplies the id and the other fields; the time is then overwritten with a fixed one,
// so that tests can decide the order of records or make their times equal.
TProvisionRecord Sample(const QString& AsMac, const QString& AsResult, const QString& AsTime)
{
    TProvisionRecord record =
        TProvisionRecord::Started(TProvisionRecord::KindConfig, QStringLiteral("tarvo"));
    record.Time = QDateTime::fromString(AsTime, Qt::ISODate);
    record.sMac = AsMac;
    record.sResult = AsResult;
    return record;
}

// Keeps the order of the records, so that comparing two lists checks order and duplicates as well
// as content.
QStringList Ids(const QList<TProvisionRecord>& ARecords)
{
    QStringList ids;
    for (const TProvisionRecord& record : ARecords)
        ids << record.sId;
    return ids;
}

// Runs SQL on a file through a connection of its own, as another program would.
void ExecOn(const QString& AsFile, const QString& AsSql)
{
    {
        // This helper and FirstValueOn share the connection name "raw", so neither may run inside
        // the other. The inner block ends the handle and the query before the name is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(AsFile);
        // A failing QVERIFY leaves only this helper: the test is marked as failed, but its caller
        // runs on.
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY2(query.exec(AsSql), qPrintable(AsSql));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

// The first value that SQL answers on a file, through a connection of its own; invalid when the
// statement fails or answers nothing.
QVariant FirstValueOn(const QString& AsFile, const QString& AsSql)
{
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(AsFile);
        QSqlQuery query(db);
        // The conditions are tried from left to right, so a file that does not open or a statement
        // that does not run leaves the value invalid instead of failing the test. aNewerSchema and
        // the other tests can thus ask for things that may be absent.
        if (db.open() && query.exec(AsSql) && query.next())
            value = query.value(0);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return value;
}

} // namespace

// Most tests work on SQLite files below FDir and open a second store, or a raw connection, to see
// what really reached the file. Two files stand in for station and server where delivery is
// tested. The _data slots fill the tables for the slots named like them.
class TestRecordStore : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void aRecordComesBackWhole();
    void theOperatorIsTheAccountWhereNoLoginNamedIt();
    void readersFilter_data();
    void readersFilter();
    void theStationFileIsJournaledAndVersioned();
    void aNewerSchemaIsRefusedAndLeftAlone();
    void anOlderStationKeepsItsQueue();
    void aRepeatedDeliveryLeavesNoDouble();
    void theOutboxReachesTheServerInOrderOnceItIsThere();
    void recordsUrls_data();
    void recordsUrls();
    void recordsWaitForAStationFileThatCannotTakeThem();
    void aNulIsReplacedWhereTheRecordIsKept();
    void theStationFileIsForItsUserAlone();
    void aRelativeDataHomeIsIgnored();

private:
    // Replacing or destroying the QTemporaryDir deletes its folder with all files in it.
    std::unique_ptr<QTemporaryDir> FDir;
    QString File(const QString& AsName) const { return FDir->filePath(AsName); }
};

void TestRecordStore::init()
{
    // Qt calls init() before each test function and each data row, so a name such as "r.sqlite" is
    // a new file every time, and readersFilter can keep its records again for each row.
    FDir = std::make_unique<QTemporaryDir>();
}

void TestRecordStore::aRecordComesBackWhole()
{
    TProvisionRecord record =
        TProvisionRecord::Started(TProvisionRecord::KindUpgrade, QStringLiteral("tarvo"));
    record.sLink = QStringLiteral("198.18.0.10");
    record.sMac = QStringLiteral("0A1B2C3D4E10");
    record.sNodeId = QStringLiteral("77");
    record.sVersion = QStringLiteral("V1.2");
    record.sResult = QStringLiteral("no answer");
    // Quotes and characters outside ASCII must survive both the SQL and the stored text.
    record.sError = QStringLiteral("no answer to \"AT+Z\", 配置");
    record.Words = {{"CH", "20", "21", "21", "confirmed"}, {"PWR", "20", "30", "", "refused (ERR:-4)"}};
    record.Before = {{"CH", "20"}, {"PWR", "20"}};
    record.After = {{"CH", "21"}};
    record.sImageName = QStringLiteral("fw.bin");
    record.sImageSha256 = QStringLiteral("ab12");
    record.sVersionBefore = QStringLiteral("V1.1");
    record.sVersionAfter = QStringLiteral("V1.2");
    TRecordStore store;
    QVERIFY2(store.Open(SqliteTarget(File("r.sqlite"))), qPrintable(store.LastError()));
    // With false the record is only kept; true also puts it in the outbox for a server, as the
    // tests of the queue do.
    QVERIFY(store.Keep(record, false));
    const auto found = store.Find({});
    QVERIFY(found && found->size() == 1);
    // The JSON text covers the fields together. The time is compared once more as a QDateTime, so
    // a difference that the text does not show would still fail.
    QCOMPARE(found->first().ToJson(), record.ToJson());
    QCOMPARE(found->first().Time, record.Time);
    // The test set none of these three; Started() has to fill them in.
    QVERIFY(!record.sStation.isEmpty() && !record.sToolVersion.isEmpty() && !record.sId.isEmpty());
    QCOMPARE(record.Time.timeSpec(), Qt::UTC);
}

void TestRecordStore::theOperatorIsTheAccountWhereNoLoginNamedIt()
{
    // A service or a cron job runs without $USER.
    const QByteArray user = qgetenv("USER");
    // The guard holds its own copy of the old value and puts it back on each way out, also when a
    // check fails and leaves the function early.
    const auto restore = qScopeGuard([user] { qputenv("USER", user); });
    qputenv("USER", "line-operator");
    QCOMPARE(TProvisionRecord::Started(TProvisionRecord::KindRead, "tarvo").sOperator,
             QString("line-operator"));
    // Without the variable the name has to come from the account of the process's user id, which
    // is looked up here independently.
    qunsetenv("USER");
    const struct passwd* account = getpwuid(getuid());
    QVERIFY(account);
    QCOMPARE(TProvisionRecord::Started(TProvisionRecord::KindRead, "tarvo").sOperator,
             QString::fromLocal8Bit(account->pw_name));
}

void TestRecordStore::readersFilter_data()
{
    QTest::addColumn<TRecordFilter>("filter");
    QTest::addColumn<QStringList>("macs");
    // The expected modules refer to the four records that readersFilter() keeps; the two tables
    // have to be changed together. A filter's values are given in the order module, start time,
    // result.
    QTest::newRow("everything, oldest first") << TRecordFilter{} << QStringList{"A", "B", "A", "C"};
    QTest::newRow("one module") << TRecordFilter{"A", {}, TRecordFilter::TResult::Any}
                                << QStringList{"A", "A"};
    // B ended with "failed" and C with "no answer"; both count, because any text other than "ok"
    // is a failure.
    QTest::newRow("failed is every result but ok")
        << TRecordFilter{{}, {}, TRecordFilter::TResult::Failed} << QStringList{"B", "C"};
    QTest::newRow("passed") << TRecordFilter{{}, {}, TRecordFilter::TResult::Passed} << QStringList{"A", "A"};
    // One record of A lies exactly on 2 May 00:00 and is included. A's other record and B are from
    // 1 May and drop out, while C, from 3 May, stays.
    QTest::newRow("since includes the moment itself")
        << TRecordFilter{{},
                         QDateTime::fromString("2024-05-02T00:00:00Z", Qt::ISODate),
                         TRecordFilter::TResult::Any}
        << QStringList{"A", "C"};
    // The conditions are joined by "and": the start time leaves A and C, the module leaves A, and
    // A's result is "ok", so nothing remains.
    QTest::newRow("all together") << TRecordFilter{"A",
                                                   QDateTime::fromString("2024-05-02T00:00:00Z", Qt::ISODate),
                                                   TRecordFilter::TResult::Failed}
                                  << QStringList{};
}

void TestRecordStore::readersFilter()
{
    QFETCH(TRecordFilter, filter);
    QFETCH(QStringList, macs);
    TRecordStore store;
    QVERIFY(store.Open(SqliteTarget(File("r.sqlite"))));
    // Kept out of time order: readers get them in time order.
    for (const TProvisionRecord& record :
         {Sample("A", "ok", "2024-05-02T00:00:00Z"), Sample("A", "ok", "2024-05-01T09:00:00Z"),
          Sample("B", "failed", "2024-05-01T10:00:00Z"), Sample("C", "no answer", "2024-05-03T00:00:00Z")})
        QVERIFY(store.Keep(record, false));
    // The records went in as A, A, B, C. Sorted by time they are A (1 May 09:00), B (1 May 10:00),
    // A (2 May) and C (3 May), which gives the unfiltered row its A, B, A, C.
    const auto found = store.Find(filter);
    // An empty optional means that the search failed; a search without matches gives an empty
    // list, which the row "all together" relies on.
    QVERIFY(found);
    QStringList foundMacs;
    for (const TProvisionRecord& record : *found)
        foundMacs << record.sMac;
    QCOMPARE(foundMacs, macs);
}

void TestRecordStore::theStationFileIsJournaledAndVersioned()
{
    // Neither folder exists yet, so Open() has to create the whole path.
    const QString file = File("sub/folder/records.sqlite");
    {
        TRecordStore store;
        QVERIFY2(store.Open(SqliteTarget(file)), qPrintable(store.LastError()));
    }
    // SQLite stores the WAL mode in the file itself, so another connection sees it after the store
    // has closed.
    QCOMPARE(FirstValueOn(file, QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
    QCOMPARE(FirstValueOn(file, QStringLiteral("SELECT version FROM schema_version")), StationSchemaVersion);
    // Opening again migrates nothing and keeps one version row.
    TRecordStore again;
    QVERIFY(again.Open(SqliteTarget(file)));
    // A second row would mean that Open() had recorded the version again instead of finding it.
    QCOMPARE(FirstValueOn(file, QStringLiteral("SELECT COUNT(*) FROM schema_version")), 1);
}

void TestRecordStore::aNewerSchemaIsRefusedAndLeftAlone()
{
    const QString file = File("r.sqlite");
    {
        TRecordStore store;
        QVERIFY(store.Open(SqliteTarget(file)));
        QVERIFY(store.Keep(Sample("A", "ok", "2024-05-01T00:00:00Z"), false));
    }
    // Raising the number by one makes the file look as if a newer program had written it; tables
    // and data stay as they are.
    ExecOn(file, QStringLiteral("UPDATE schema_version SET version = %1").arg(StationSchemaVersion + 1));
    TRecordStore store;
    QVERIFY(!store.Open(SqliteTarget(file)));
    QVERIFY2(
        store.LastError().contains(QStringLiteral("schema version %1, newer").arg(StationSchemaVersion + 1)),
        qPrintable(store.LastError()));
    QVERIFY(store.LastError().contains(file));
    QVERIFY(!store.IsOpen());
    // With the old number back, the same store object must open the file and find its one record,
    // which shows that the refused attempt neither damaged the file nor spoiled the object.
    ExecOn(file, QStringLiteral("UPDATE schema_version SET version = %1").arg(StationSchemaVersion));
    QVERIFY(store.Open(SqliteTarget(file)));
    QCOMPARE(store.Find({})->size(), 1);
}

void TestRecordStore::anOlderStationKeepsItsQueue()
{
    // A station file of version 1 kept a copy of each queued record in its outbox; it is migrated
    // and its queue still delivers the record, with the columns the records table has.
    const QString file = File("old.sqlite");
    const TProvisionRecord record = Sample("A", "ok", "2024-05-01T00:00:00Z");
    {
        TRecordStore store;
        QVERIFY(store.Open(SqliteTarget(file)));
        // Queued on purpose: the record must lie in the outbox before the file is turned back to
        // version 1.
        QVERIFY(store.Keep(record, true));
    }
    // These three statements rebuild the shape of version 1 from a current file. The row already
    // in the outbox gets only the default '{}' in the added column.
    ExecOn(file, QStringLiteral("ALTER TABLE outbox ADD COLUMN record TEXT NOT NULL DEFAULT '{}'"));
    ExecOn(file, QStringLiteral("DROP TABLE undelivered"));
    ExecOn(file, QStringLiteral("UPDATE schema_version SET version = 1"));
    TRecordStore store;
    QVERIFY2(store.Open(SqliteTarget(file)), qPrintable(store.LastError()));
    const QList<TQueuedRecord> queued = store.Queued(10);
    QCOMPARE(queued.size(), 1);
    // The outbox's own copy is just '{}', so the full values can only have come from the records
    // table.
    QCOMPARE(queued.first().Values, TRecordStore::ColumnValues(record));
    QCOMPARE(store.QueuedCount(), 1);
    store.Close();
    QCOMPARE(FirstValueOn(file, QStringLiteral("SELECT version FROM schema_version")), StationSchemaVersion);
    // Counting a column that no longer exists fails, and the helper then returns an invalid value.
    // If the column were still there, the count would be a valid number, even if it were 0.
    QVERIFY(!FirstValueOn(file, QStringLiteral("SELECT COUNT(record) FROM outbox")).isValid());
}

void TestRecordStore::aRepeatedDeliveryLeavesNoDouble()
{
    TRecordStore server;
    QVERIFY(server.Open(SqliteTarget(File("server.sqlite"))));
    const TProvisionRecord first = Sample("A", "ok", "2024-05-01T00:00:00Z");
    const TProvisionRecord second = Sample("B", "ok", "2024-05-01T00:00:01Z");
    QVERIFY(server.Insert({TRecordStore::ColumnValues(first)}));
    // Sends the first record again beside a new one, as a station does when it did not learn that
    // its delivery had arrived. The known id must not make the batch fail, nor keep the new record
    // out.
    QVERIFY(server.Insert({TRecordStore::ColumnValues(first), TRecordStore::ColumnValues(second)}));
    QCOMPARE(Ids(*server.Find({})), (QStringList{first.sId, second.sId}));
}

void TestRecordStore::theOutboxReachesTheServerInOrderOnceItIsThere()
{
    // The server's file lies under a plain file at first, so it cannot be reached until that goes.
    const QString blocker = File("blocker");
    // Opening for writing creates the empty file; the temporary QFile closes it again at the end
    // of the statement.
    QFile(blocker).open(QIODevice::WriteOnly);
    const TRecordsTarget server = SqliteTarget(blocker + QStringLiteral("/server.sqlite"));
    const TRecordsTarget station = SqliteTarget(File("station.sqlite"));
    // Starts with the record that the store below queues before the writer exists; the writer's
    // five are added behind it, in the order in which they are written.
    QList<TProvisionRecord> written{Sample("A", "ok", "2024-05-01T00:00:00Z")};
    {
        // A delivery that reached the server before a crash, but was never taken out of the outbox.
        TRecordStore stationStore;
        QVERIFY(stationStore.Open(station));
        QVERIFY(stationStore.Keep(written.first(), true));
    }
    // Counted on the test's thread, since the writer signals from its own; the counting object goes
    // before the writer, so no signal of its end is left queued for it.
    int kept = 0;
    int problems = 0;
    TRecordWriter writer(station, server, 50);
    QObject counting;
    connect(&writer, &TRecordWriter::Kept, &counting, [&kept] { ++kept; });
    connect(&writer, &TRecordWriter::Problem, &counting, [&problems] { ++problems; });
    for (int i = 0; i < 5; ++i) {
        written << Sample("B", "ok", "2024-05-01T00:00:00Z");
        writer.Write(written.last());
    }
    // Five and not six: the first record was kept through stationStore, so the writer does not
    // signal it.
    QTRY_COMPARE(kept, 5);
    // A delivery gathers what is kept within a moment; then it finds the server missing.
    QTRY_VERIFY(problems > 0);
    // Flush() may report success only when nothing waits for the server any more, and six records
    // still do.
    QVERIFY(!writer.Flush(100));

    QVERIFY(QFile::remove(blocker));
    {
        TRecordStore early;
        // The writer is running and may deliver as soon as the blocker is gone. Either side can be
        // first: the record that comes second is already known by its id and is not stored again.
        QVERIFY(early.Open(server));
        QVERIFY(early.Insert({TRecordStore::ColumnValues(written.first())}));
    }
    QVERIFY(writer.Flush(5000));
    TRecordStore check;
    QVERIFY(check.Open(server));
    // Same time stamps: the order of arrival decides, and it is the order of writing.
    QCOMPARE(Ids(*check.Find({})), Ids(written));
    TRecordStore stationCheck;
    QVERIFY(stationCheck.Open(station));
    // Delivery empties the queue but not the station's own table, which must still hold all six
    // records.
    QCOMPARE(stationCheck.QueuedCount(), 0);
    QCOMPARE(Ids(*stationCheck.Find({})), Ids(written));
}

void TestRecordStore::recordsUrls_data()
{
    // A row expects either a display text or a piece of the error message, and leaves the other
    // column empty.
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("display"); // empty: refused
    QTest::addColumn<QString>("error");
    QTest::newRow("host, port and user") << "postgresql://line@db.example:6543/records"
                                         << "postgresql://line@db.example:6543/records"
                                         << "";
    // Both schemes are accepted, but the display uses the long one.
    QTest::newRow("short scheme, no user") << "postgres://db/records"
                                           << "postgresql://db/records"
                                           << "";
    // The URL names no host before the path; the socket folder in the host setting takes its
    // place. The row "no host" has neither and is refused.
    QTest::newRow("Unix socket folder") << "postgresql://tarvo@/records?host=/run/pg"
                                        << "postgresql://tarvo@/records?host=/run/pg"
                                        << "";
    QTest::newRow("password refused") << "postgresql://line:secret@db/records"
                                      << ""
                                      << "~/.pgpass";
    QTest::newRow("no database") << "postgresql://db/"
                                 << ""
                                 << "names no database";
    QTest::newRow("no host") << "postgresql:///records"
                             << ""
                             << "names no host";
    QTest::newRow("other scheme") << "mysql://db/records"
                                  << ""
                                  << "is no postgresql://";
    QTest::newRow("client settings kept")
        << "postgresql://db/records?sslmode=require&application_name=line%203"
        << "postgresql://db/records?sslmode=require&application_name=line 3"
        << "";
    QTest::newRow("IPv6 host in brackets") << "postgresql://line@[fd00::5]:6543/records"
                                           << "postgresql://line@[fd00::5]:6543/records"
                                           << "";
    QTest::newRow("unknown setting") << "postgresql://db/records?frobnicate=1"
                                     << ""
                                     << "unknown setting \"frobnicate\"";
    QTest::newRow("password as a setting") << "postgresql://db/records?password=secret"
                                           << ""
                                           << "~/.pgpass";
    // The driver separates settings with ';': a value holding one would pass a setting of its own.
    QTest::newRow("setting that smuggles another") << "postgresql://db/records?sslmode=disable;host=evil"
                                                   << ""
                                                   << "holds a ';'";
    QTest::newRow("port 0") << "postgresql://db:0/records"
                            << ""
                            << "port 0";
    // 99999 is above 65535, the highest port, so the URL as a whole is invalid. The message quotes
    // it for the user, with *** in place of the password.
    QTest::newRow("bad port shown as given, password hidden")
        << "postgresql://line:secret@db:99999/records"
        << ""
        << "\"postgresql://line:***@db:99999/records\" is no";
    // A URL of one blank counts as empty.
    QTest::newRow("empty") << " "
                           << ""
                           << "is empty";
}

void TestRecordStore::recordsUrls()
{
    QFETCH(QString, url);
    QFETCH(QString, display);
    QFETCH(QString, error);
    QString why;
    const auto target = ParseRecordsUrl(url, &why);
    // A refused URL gives no target, and the empty string used instead matches the rows without a
    // display text.
    QCOMPARE(target ? target->Display() : QString(), display);
    // Every string contains the empty one, so this check has no effect in rows that expect no
    // error.
    QVERIFY2(why.contains(error), qPrintable(why));
    // Holds for each row, but matters in those with a password in the URL: no message may repeat
    // it.
    QVERIFY(!why.contains(QStringLiteral("secret")));
}

void TestRecordStore::recordsWaitForAStationFileThatCannotTakeThem()
{
    // The station's folder lies under a plain file at first, as a file that is busy or on a full disk
    // cannot take records for a while.
    const QString blocker = File("blocker");
    QFile(blocker).open(QIODevice::WriteOnly);
    const TRecordsTarget station = SqliteTarget(blocker + QStringLiteral("/station.sqlite"));
    int problems = 0;
    // Without a server, Flush() waits only until the records have reached the station's file.
    TRecordWriter writer(station, std::nullopt, 50);
    QObject counting;
    connect(&writer, &TRecordWriter::Problem, &counting, [&problems] { ++problems; });
    QList<TProvisionRecord> written;
    for (int i = 0; i < 3; ++i) {
        written << Sample("A", "ok", "2024-05-01T00:00:00Z");
        writer.Write(written.last());
    }
    QTRY_VERIFY(problems > 0);
    // The file cannot exist yet, so the three records are still in the writer's hands and Flush()
    // must not claim otherwise.
    QVERIFY(!writer.Flush(100));
    QVERIFY(QFile::remove(blocker));
    QVERIFY(writer.Flush(5000));
    TRecordStore check;
    QVERIFY(check.Open(station));
    // All time stamps are equal, so the order found is the order of arrival. It shows that the
    // waiting records were written in the order of the Write() calls, none lost or doubled.
    QCOMPARE(Ids(*check.Find({})), Ids(written));
}

void TestRecordStore::aNulIsReplacedWhereTheRecordIsKept()
{
    // A module's answer with a NUL in it would cut the statement that hands the record to a server.
    TProvisionRecord record = Sample("A", "failed", "2024-05-01T00:00:00Z");
    record.sError = QStringLiteral("bad reply \"OK") + QChar::Null + QStringLiteral("\"");
    // This string has a length of one, with NUL as its only character, so it must come back as one
    // U+FFFD and not as an empty value.
    record.Words = {{"CH", QString(QChar::Null), "21", "21", "confirmed"}};
    record.After = {{"CH", QStringLiteral("2") + QChar::Null}};
    TRecordStore store;
    QVERIFY(store.Open(SqliteTarget(File("r.sqlite"))));
    QVERIFY(store.Keep(record, true));
    const TProvisionRecord kept = store.Find({})->first();
    QCOMPARE(kept.sError, QStringLiteral("bad reply \"OK\uFFFD\""));
    QCOMPARE(kept.Words.first().sBefore, QStringLiteral("\uFFFD"));
    QCOMPARE(kept.After.value("CH"), QStringLiteral("2\uFFFD"));
    // Names just the fields in which something was replaced. The list belongs to the kept record:
    // the caller's record, checked next, stays unchanged.
    QCOMPARE(kept.NulReplaced, (QStringList{"error", "words", "after"}));
    QVERIFY(record.NulReplaced.isEmpty());
    // The queue hands out its own list of values for the server, so it is checked apart from what
    // Find() returns.
    const QList<TQueuedRecord> queued = store.Queued(1);
    for (const QString& value : queued.first().Values)
        QVERIFY(!value.contains(QChar::Null));
}

void TestRecordStore::theStationFileIsForItsUserAlone()
{
    // Records hold each word's values, the module's KEY among them.
    const mode_t umaskWas = umask(022);
    const QString folder = File("data/velmar-tarvo-p");
    const QString file = folder + QStringLiteral("/records.sqlite");
    const auto modeOf = [](const QString& AsPath) {
        // Qt keeps the owner in 0x7000, the current user in 0x0700, the group in 0x0070 and others
        // in 0x0007. The mask drops the current user's bits, which repeat rights already covered,
        // so a file should give 0x6000 and a folder 0x7000.
        return QFileInfo(AsPath).permissions() & 0x7077;
    }; // owner, group, others
    const QFile::Permissions fileOnly = QFile::ReadOwner | QFile::WriteOwner;
    const QFile::Permissions folderOnly = fileOnly | QFile::ExeOwner;
    {
        TRecordStore store;
        QVERIFY(store.Open(SqliteTarget(file)));
        QVERIFY(store.Keep(Sample("A", "ok", "2024-05-01T00:00:00Z"), false));
        QCOMPARE(modeOf(folder), folderOnly);
        // Checked while the store is open, because SQLite normally removes the -wal and -shm files
        // when the last connection closes.
        for (const QString& name : {file, file + "-wal", file + "-shm"})
            QCOMPARE(modeOf(name), fileOnly);
    }
    // An older program left them open to every user: tightened when the file opens.
    QVERIFY(QFile::setPermissions(folder, folderOnly | QFile::ReadOther | QFile::ExeOther));
    QVERIFY(QFile::setPermissions(file, fileOnly | QFile::ReadOther));
    TRecordStore store;
    QVERIFY(store.Open(SqliteTarget(file)));
    // The mask belongs to the whole process, so it is put back for the tests that follow.
    umask(umaskWas);
    QCOMPARE(modeOf(folder), folderOnly);
    QCOMPARE(modeOf(file), fileOnly);
}

void TestRecordStore::aRelativeDataHomeIsIgnored()
{
    const QByteArray was = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "relative/data");
    // The path is taken while the variable is changed and compared after it is restored, so a
    // failing comparison does not leave the relative value to later tests.
    const QString relative = LocalRecordsTarget().sDatabase;
    qputenv("XDG_DATA_HOME", was);
    // The XDG rules call for absolute paths and for ignoring relative ones, so the default below
    // the home directory is expected.
    QCOMPARE(relative, QDir::homePath() + QStringLiteral("/.local/share/velmar-tarvo-p/records.sqlite"));
}

// The GUI-less main still creates a QCoreApplication, whose event loop brings the writer's signals
// from its thread to the test's counters.
QTEST_GUILESS_MAIN(TestRecordStore)
#include "tst_RecordStore.moc"
