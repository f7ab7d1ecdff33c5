// Records delivered to a PostgreSQL server the test runs itself: many writers at once, the server
// going away in the middle, and a writer killed while writing.
#include "PostgresServer.h"
#include "uRecordSchema.h"
#include "uRecordStore.h"
#include "uRecordWriter.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <memory>

namespace {

// Keeps repeated ids, so a caller can compare the size before and after removeDuplicates() to find
// a record that was stored twice.
QStringList Ids(const QList<TProvisionRecord>& ARecords)
{
    QStringList ids;
    for (const TProvisionRecord& record : ARecords)
        ids << record.sId;
    return ids;
}

// The records of one writer's tag, in the order the server holds them.
QStringList NodeIdsOfTag(const QList<TProvisionRecord>& ARecords, const QString& AsTag)
{
    QStringList nodeIds;
    for (const TProvisionRecord& record : ARecords)
        if (record.sMac == AsTag)
            nodeIds << record.sNodeId;
    return nodeIds;
}

// The sNodeId values a writer's records should carry, as texts: Counting(3) gives "0", "1", "2",
// and 0 gives an empty list. Compared with NodeIdsOfTag it shows a lost, a repeated and a
// misplaced record in one check.
QStringList Counting(int AiCount)
{
    QStringList numbers;
    for (int i = 0; i < AiCount; ++i)
        numbers << QString::number(i);
    return numbers;
}

// Returns without waiting for the process to start or end, so several writers can overlap. The
// caller owns the process and has to wait for it; destroying a QProcess that still runs kills it.
std::unique_ptr<QProcess> StartWriter(const QString& AsTag, int AiCount, const QString& AsUrl)
{
    auto process = std::make_unique<QProcess>();
    process->start(QStringLiteral(RECORDS_WRITER), {AsTag, QString::number(AiCount), AsUrl});
    return process;
}

} // namespace

// Runs the record store and writer against a real server that all cases share. Records stay on
// that server from case to case, so a case looks only at its own tag, or at what was added since
// it began. The station file is new for each case.
class TestRecordsServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void eightWritersAtOnceLeaveEveryRecordOnce();
    void recordsWaitWhileTheServerIsDownAndArriveOnce();
    void aKilledWriterLeavesEachRecordThereOrQueued();
    void awkwardTextsArriveUnchanged();
    void tablesInTheRolesOwnSchemaAreFoundAgain();
    void theUrlsClientSettingsReachTheServer();

private:
    // Everything the server holds, read over a new connection. A store that does not open or a
    // search that fails gives an empty list, which a case then sees as missing records.
    QList<TProvisionRecord> OnServer();
    TPostgresServer FServer;
};

void TestRecordsServer::initTestCase()
{
    // A skip in initTestCase() skips every case, so a machine without the driver or the server
    // reports no failures.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        QSKIP("Qt's PostgreSQL driver is not installed");
    if (!FServer.Start())
        QSKIP(qPrintable(QStringLiteral("PostgreSQL cannot run here: ") + FServer.Why()));
}

void TestRecordsServer::init()
{
    // The server is normally running already, so Start() has to succeed then too. The call matters
    // after a case that stopped the server and failed before starting it again.
    QVERIFY2(FServer.Start(), qPrintable(FServer.Why()));
    // Each case starts with a fresh station file; on the server, each case's records carry a tag of
    // their own.
    QVERIFY(QFile::remove(LocalRecordsTarget().sDatabase) || !QFile::exists(LocalRecordsTarget().sDatabase));
    // SQLite's side files belong to the database file just removed, and must not be left beside a
    // new one. They may not exist, so the results are not checked.
    QFile::remove(LocalRecordsTarget().sDatabase + QStringLiteral("-wal"));
    QFile::remove(LocalRecordsTarget().sDatabase + QStringLiteral("-shm"));
}

QList<TProvisionRecord> TestRecordsServer::OnServer()
{
    TRecordStore store;
    if (!store.Open(FServer.Target()))
        return {};
    return store.Find({}).value_or(QList<TProvisionRecord>{});
}

void TestRecordsServer::eightWritersAtOnceLeaveEveryRecordOnce()
{
    const int writers = 8;
    const int each = 1000;
    // What earlier cases left comes first in the server's order, so mid(before.size()) below keeps
    // only what these writers added.
    const QList<TProvisionRecord> before = OnServer();
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < writers; ++i)
        processes.push_back(StartWriter(QStringLiteral("W%1").arg(i), each, FServer.Url()));
    // The writers run side by side; only the waiting is one after another. A writer that fails
    // shows its own error output as the message.
    for (auto& process : processes) {
        QVERIFY(process->waitForFinished(60000));
        QVERIFY2(process->exitCode() == 0, process->readAllStandardError().constData());
    }
    QList<TProvisionRecord> records = OnServer().mid(before.size());
    QCOMPARE(records.size(), writers * each);
    QStringList ids = Ids(records);
    ids.removeDuplicates();
    QCOMPARE(ids.size(), writers * each);
    // Order is checked within each writer's tag only, since records of different writers may
    // interleave in any way.
    for (int i = 0; i < writers; ++i)
        QCOMPARE(NodeIdsOfTag(records, QStringLiteral("W%1").arg(i)), Counting(each));
    // The eight shared one station file: it holds them all too, and nothing is left queued.
    TRecordStore station;
    QVERIFY(station.Open(LocalRecordsTarget()));
    QCOMPARE(station.Find({})->size(), writers * each);
    QCOMPARE(station.QueuedCount(), 0);
    // The server keeps the version its tables have, so stations with older programs still deliver.
    {
        const TRecordsTarget target = FServer.Target();
        QSqlDatabase db = QSqlDatabase::addDatabase(target.sDriver, QStringLiteral("check"));
        db.setHostName(target.sHost);
        db.setPort(target.iPort);
        db.setUserName(target.sUser);
        db.setDatabaseName(target.sDatabase);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("SELECT version FROM schema_version")) && query.next());
        QCOMPARE(query.value(0).toInt(), ServerSchemaVersion);
    }
    // The block above ends first because Qt wants no QSqlDatabase or QSqlQuery still using a
    // connection when it is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

void TestRecordsServer::recordsWaitWhileTheServerIsDownAndArriveOnce()
{
    const QString tag = QStringLiteral("DOWN");
    const int count = 200;
    // Counted on the test's thread, since the writer signals from its own; the counting object goes
    // before the writer, so no signal of its end is left queued for it.
    int kept = 0;
    TRecordWriter writer(LocalRecordsTarget(), FServer.Target(), 100);
    QObject counting;
    connect(&writer, &TRecordWriter::Kept, &counting, [&kept] { ++kept; });
    // AiTo is excluded, so the calls for 0 to 100 and 100 to 200 number the records 0 to 199
    // without a gap or a repeat.
    auto write = [&](int AiFrom, int AiTo) {
        for (int i = AiFrom; i < AiTo; ++i) {
            TProvisionRecord record =
                TProvisionRecord::Started(TProvisionRecord::KindConfig, QStringLiteral("test"));
            record.sMac = tag;
            record.sNodeId = QString::number(i);
            record.sResult = TProvisionRecord::ResultOk;
            writer.Write(record);
        }
    };
    write(0, count / 2);
    // Some of the first hundred may have been delivered by now and others not; the checks below
    // hold either way.
    QVERIFY(FServer.Stop());
    write(count / 2, count);
    // All 200 are reported as kept while the server is down, so keeping a record does not depend
    // on delivery. The macro runs the event loop as it waits, which lets the queued signals reach
    // the counter.
    QTRY_COMPARE_WITH_TIMEOUT(kept, count, 20000);
    // With the server stopped the second hundred cannot have arrived, so a short flush must report
    // failure.
    QVERIFY(!writer.Flush(300));
    QVERIFY2(FServer.Start(), qPrintable(FServer.Why()));
    // The same writer has to find the server again by itself; it is neither rebuilt nor given the
    // records again.
    QVERIFY(writer.Flush(20000));
    const QList<TProvisionRecord> records = OnServer();
    QCOMPARE(NodeIdsOfTag(records, tag), Counting(count));
}

void TestRecordsServer::aKilledWriterLeavesEachRecordThereOrQueued()
{
    // Far more records than the 300 awaited below, so that the kill comes while the writer is
    // still busy.
    auto process = StartWriter(QStringLiteral("KILL"), 20000, FServer.Url());
    QStringList kept;
    // The lambda runs again on every try and adds the complete lines that have come in since. The
    // first five characters of a line are cut off, and the rest is the id of a record the writer
    // reported as kept.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            while (process->canReadLine())
                kept << QString::fromLatin1(process->readLine()).trimmed().mid(5);
            return kept.size() >= 300;
        }(),
        30000);
    process->kill();
    QVERIFY(process->waitForFinished(10000));
    // Lines printed before the kill can still be buffered, and their records count as kept too. A
    // last line cut off before its line break is left out.
    while (process->canReadLine())
        kept << QString::fromLatin1(process->readLine()).trimmed().mid(5);

    QStringList there;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(LocalRecordsTarget().sDatabase);
        QVERIFY(db.open());
        QSqlQuery query(db);
        // SQLite answers with the single row "ok" when it finds no damage in the file.
        QVERIFY(query.exec("PRAGMA integrity_check") && query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("ok"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    {
        TRecordStore station;
        QVERIFY(station.Open(LocalRecordsTarget()));
        // The limit lies well above the 20000 records written, so the list is not cut short. An id
        // may be both queued and on the server; the check below needs it in at least one of them.
        for (const TQueuedRecord& queued : station.Queued(1000000))
            there << queued.Values.first(); // the id
    }
    there << Ids(OnServer());
    for (const QString& id : kept)
        QVERIFY2(there.contains(id), qPrintable(id));
    // The next writer on the station delivers what was left, each record once.
    TRecordWriter next(LocalRecordsTarget(), FServer.Target(), 100);
    // Nothing is written through this writer, so whatever it delivers comes from the queue in the
    // station file.
    QVERIFY(next.Flush(20000));
    const QList<TProvisionRecord> records = OnServer();
    QStringList ids = Ids(records);
    const qsizetype total = ids.size();
    ids.removeDuplicates();
    QCOMPARE(ids.size(), total);
    const QStringList nodeIds = NodeIdsOfTag(records, QStringLiteral("KILL"));
    // The server may hold more than was reported, as the kill can fall between keeping a record
    // and printing its line. With 300 lines read and 310 records there, the next check wants
    // exactly 0 to 309, without a gap.
    QVERIFY(nodeIds.size() >= kept.size());
    QCOMPARE(nodeIds, Counting(int(nodeIds.size())));
}

void TestRecordsServer::awkwardTextsArriveUnchanged()
{
    // What a module answers ends up in the record: quotes, backslashes, SQL, line breaks, Chinese.
    const QStringList texts{QStringLiteral("O'Brien's \"module\""),
                            QStringLiteral("C:\\path\\n\\'"),
                            QStringLiteral("'); DROP TABLE records; --"),
                            QStringLiteral("line\nbreak\ttab"),
                            QStringLiteral("固件升级 失败"),
                            QStringLiteral("$1 ? :name %s")};
    QList<TProvisionRecord> records;
    for (int i = 0; i < texts.size(); ++i) {
        TProvisionRecord record = TProvisionRecord::Started(TProvisionRecord::KindConfig, texts[i]);
        record.sMac = QStringLiteral("AWKWARD");
        record.sNodeId = QString::number(i);
        // The texts rotate through the fields, so each one is tried in every place. For i = 4 the
        // version is texts[5], the error texts[0] and the word's third value texts[1].
        record.sVersion = texts[(i + 1) % texts.size()];
        record.sResult = QStringLiteral("failed");
        record.sError = texts[(i + 2) % texts.size()];
        record.Words.append({QStringLiteral("CH"), texts[i], texts[(i + 3) % texts.size()], QString(),
                             QStringLiteral("refused")});
        records << record;
    }
    {
        TRecordWriter writer(LocalRecordsTarget(), FServer.Target());
        for (const TProvisionRecord& record : records)
            writer.Write(record);
        QVERIFY(writer.Flush(20000));
    }
    QList<TProvisionRecord> arrived;
    for (const TProvisionRecord& record : OnServer())
        if (record.sMac == QLatin1String("AWKWARD"))
            arrived << record;
    // Comes before the loop because a failed QCOMPARE leaves the function, which keeps arrived[i]
    // in range.
    QCOMPARE(arrived.size(), records.size());
    for (int i = 0; i < records.size(); ++i) {
        QCOMPARE(arrived[i].sTool, records[i].sTool);
        QCOMPARE(arrived[i].sVersion, records[i].sVersion);
        QCOMPARE(arrived[i].sError, records[i].sError);
        QCOMPARE(arrived[i].DetailsJson(), records[i].DetailsJson());
    }
}

void TestRecordsServer::tablesInTheRolesOwnSchemaAreFoundAgain()
{
    // As PostgreSQL 15 sets a role up: no tables of its own in "public", a schema of its own first on
    // its search path ("$user").
    const QString database = QStringLiteral("line_records");
    QVERIFY2(FServer.Exec(
                 {QStringLiteral("CREATE ROLE line LOGIN"), QStringLiteral("CREATE DATABASE ") + database}),
             qPrintable(FServer.Why()));
    // Roles belong to the whole server but schemas to one database, so this second call runs
    // inside the new database. The schema has the role's name, which is what "$user" on the search
    // path resolves to.
    QVERIFY2(FServer.Exec({QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC"),
                           QStringLiteral("CREATE SCHEMA line AUTHORIZATION line")},
                          database),
             qPrintable(FServer.Why()));
    const TRecordsTarget target = FServer.Target(database, QStringLiteral("line"));
    // The first round finds no tables and has to create them; the second opens a new connection
    // and has to find those same tables. It expects 1 record and then 2, so a second set of tables
    // would show as a count of 1.
    for (int open = 0; open < 2; ++open) {
        TRecordStore store;
        QVERIFY2(store.Open(target), qPrintable(store.LastError()));
        QVERIFY(store.Insert({TRecordStore::ColumnValues(
            TProvisionRecord::Started(TProvisionRecord::KindRead, QStringLiteral("schema")))}));
        QCOMPARE(store.Find({})->size(), open + 1);
    }
}

void TestRecordsServer::theUrlsClientSettingsReachTheServer()
{
    QString why;
    const auto target = ParseRecordsUrl(
        FServer.Url() + QStringLiteral("&sslmode=disable&application_name=line%203's%20station"), &why);
    QVERIFY2(target, qPrintable(why));
    // Must stay open until the count below, since pg_stat_activity lists only sessions that are
    // connected at that moment.
    TRecordStore store;
    QVERIFY2(store.Open(*target), qPrintable(store.LastError()));
    const QString connection = QStringLiteral("settings");
    {
        // This connection is opened without the URL's settings, so it does not carry the name
        // itself and the one session counted is the store's.
        QSqlDatabase db = QSqlDatabase::addDatabase(target->sDriver, connection);
        db.setHostName(target->sHost);
        db.setUserName(target->sUser);
        db.setDatabaseName(target->sDatabase);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE application_name = "
                                          "'line 3''s station'")) &&
                query.next());
        QCOMPARE(query.value(0).toInt(), 1);
    }
    QSqlDatabase::removeDatabase(connection);
}

// No display is needed, but the application object is, for the event loop that delivers the
// writer's signals.
QTEST_GUILESS_MAIN(TestRecordsServer)
#include "tst_RecordsServer.moc"
