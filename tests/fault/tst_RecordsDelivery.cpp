// Records a line's server cannot take as they are, delivered to a PostgreSQL server of the test's own:
// one with a NUL from a module's answer, and Chinese text that a LATIN1 database refuses. Neither
// stops delivery: the first arrives with its NUL replaced, the second stays on the station with the
// server's reason (tarvo records --undelivered shows it), and the records around them arrive.
#include "PostgresServer.h"
#include "uRecordStore.h"
#include "uRecordWriter.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QtTest>

namespace {

TProvisionRecord Tagged(const QString& AsTag, int AiNumber, const QString& AsError)
{
    TProvisionRecord record =
        TProvisionRecord::Started(TProvisionRecord::KindConfig, QStringLiteral("fault"));
    record.sMac = AsTag;
    record.sNodeId = QString::number(AiNumber);
    record.sResult = QStringLiteral("failed");
    record.sError = AsError;
    return record;
}

// The node ids of AsTag's records on the server, in their order.
QStringList NodeIdsOn(const TRecordsTarget& AServer, const QString& AsTag)
{
    TRecordStore store;
    QStringList nodeIds;
    if (store.Open(AServer))
        for (const TProvisionRecord& record : store.Find({AsTag, {}, {}}).value_or(QList<TProvisionRecord>{}))
            nodeIds << record.sNodeId;
    return nodeIds;
}

} // namespace

class TestRecordsDelivery : public QObject
{
    Q_OBJECT

    TPostgresServer server;

    // Hands ARecords to a writer for AServer and waits until the outbox is empty.
    bool Deliver(const TRecordsTarget& AServer, const QList<TProvisionRecord>& ARecords,
                 QStringList* AProblems = nullptr)
    {
        TRecordWriter writer(LocalRecordsTarget(), AServer, 100);
        QSignalSpy problems(&writer, &TRecordWriter::Problem);
        for (const TProvisionRecord& record : ARecords)
            writer.Write(record);
        const bool delivered = writer.Flush(20000);
        for (const QList<QVariant>& problem : problems)
            if (AProblems)
                *AProblems << problem.first().toString();
        return delivered;
    }

private slots:
    void initTestCase()
    {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            QSKIP("Qt's PostgreSQL driver is not installed");
        if (!server.Start())
            QSKIP(qPrintable(QStringLiteral("PostgreSQL cannot run here: ") + server.Why()));
    }
    void init()
    {
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(LocalRecordsTarget().sDatabase + QLatin1String(suffix));
    }

    void aNulFromAModuleNeverStopsDelivery()
    {
        const QString tag = QStringLiteral("NUL");
        const QList<TProvisionRecord> records{
            Tagged(tag, 0, "no answer"),
            Tagged(tag, 1, QStringLiteral("reply \"OK") + QChar::Null + "junk\""),
            Tagged(tag, 2, "no answer")};
        QVERIFY(Deliver(server.Target(), records));
        QCOMPARE(NodeIdsOn(server.Target(), tag), (QStringList{"0", "1", "2"}));
        TRecordStore store;
        QVERIFY(store.Open(server.Target()));
        const TProvisionRecord arrived = store.Find({tag, {}, {}})->at(1);
        QCOMPARE(arrived.sError, QStringLiteral("reply \"OK\uFFFDjunk\""));
        QCOMPARE(arrived.NulReplaced, QStringList{"error"});
    }

    void aRecordTheServerRefusesIsSetAsideAndTheRestArrive()
    {
        const QString database = QStringLiteral("latin_records");
        QVERIFY2(server.Exec({QStringLiteral("CREATE DATABASE %1 ENCODING 'LATIN1' TEMPLATE template0 "
                                             "LC_COLLATE 'C' LC_CTYPE 'C'")
                                  .arg(database)}),
                 qPrintable(server.Why()));
        const TRecordsTarget latin = server.Target(database);
        const QString tag = QStringLiteral("LATIN");
        QStringList problems;
        QVERIFY(Deliver(latin,
                        {Tagged(tag, 0, "no answer"), Tagged(tag, 1, QStringLiteral("固件升级 失败")),
                         Tagged(tag, 2, "no answer")},
                        &problems));
        QCOMPARE(NodeIdsOn(latin, tag), (QStringList{"0", "2"}));
        QVERIFY2(problems.join('\n').contains("refused record"), qPrintable(problems.join('\n')));

        // Kept on the station, with the server's reason, and never sent again.
        TRecordStore station;
        QVERIFY(station.Open(LocalRecordsTarget()));
        QCOMPARE(station.QueuedCount(), 0);
        TRecordFilter undelivered;
        undelivered.bUndelivered = true;
        const QList<TProvisionRecord> setAside = *station.Find(undelivered);
        QCOMPARE(setAside.size(), 1);
        QCOMPARE(setAside.first().sError, QStringLiteral("固件升级 失败"));
        QVERIFY2(setAside.first().sUndelivered.contains("LATIN1"), qPrintable(setAside.first().sUndelivered));
        station.Close();
        QVERIFY(Deliver(latin, {Tagged(tag, 3, "no answer")}));
        QCOMPARE(NodeIdsOn(latin, tag), (QStringList{"0", "2", "3"}));

        QProcess tarvo;
        tarvo.start(QStringLiteral(TARVO_BIN_DIR "/tarvo"), {"records", "--undelivered"});
        QVERIFY(tarvo.waitForFinished(20000));
        QCOMPARE(tarvo.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(tarvo.readAllStandardOutput()).trimmed().split('\n');
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(QStringLiteral("固件升级 失败  (not delivered: ")) &&
                     lines.first().contains("LATIN1"),
                 qPrintable(lines.first()));
    }
};

QTEST_GUILESS_MAIN(TestRecordsDelivery)
#include "tst_RecordsDelivery.moc"
