// The main-thread job pool: delayed jobs, signal-triggered jobs, ordered groups and clearing.
#include "uDelay.h"
#include "uJobPool.h"

#include <QElapsedTimer>
#include <QtTest>

class TestJobPool : public QObject
{
    Q_OBJECT

private slots:
    void delayedJobRunsOnceAfterItsDelay()
    {
        TJobPool pool;
        QElapsedTimer clock;
        clock.start();
        qint64 ranAt = -1;
        int runs = 0;
        pool.Delay(150, [&] {
            ranAt = clock.elapsed();
            ++runs;
        });
        QCOMPARE(pool.PendingCount(), 1);
        QTRY_COMPARE(runs, 1);
        QVERIFY2(ranAt >= 150, qPrintable(QString::number(ranAt)));
        QTest::qWait(200);
        QCOMPARE(runs, 1);
        QCOMPARE(pool.PendingCount(), 0);
    }

    void signalWaitsRunUntilRemoved()
    {
        TJobPool pool;
        QStringList ran;
        pool.WaitSignal("s", [&] { ran << "first"; });
        pool.WaitSignal("s", [&] { ran << "second"; });
        pool.Signal("other");
        QVERIFY(ran.isEmpty());
        pool.Signal("s");
        pool.Signal("s");
        QCOMPARE(ran, QStringList({"first", "second", "first", "second"}));
        pool.ClearSignalWaits("s");
        pool.Signal("s");
        QCOMPARE(ran.size(), 4);
    }

    // The config-mode handshake in the pool's terms: a failure job after a time-out, a first step
    // on one signal that swaps its wait for a second signal, success clearing everything.
    void handshakeSequence_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("both answers") << QStringList{"a", "+OK"} << "success";
        QTest::newRow("no answer") << QStringList{} << "failure";
        QTest::newRow("a only") << QStringList{"a"} << "failure";
        QTest::newRow("+OK before a counts for nothing") << QStringList{"+OK", "a"} << "failure";
    }
    void handshakeSequence()
    {
        QFETCH(QStringList, answers);
        QFETCH(QString, outcome);
        TJobPool pool;
        QString result;
        int sent = 0;
        pool.Clear();
        pool.Delay(300, [&] {
            result = "failure";
            pool.Clear();
        });
        pool.WaitSignal("a", [&] {
            pool.ClearSignalWaits("a");
            pool.WaitSignal("+OK", [&] {
                pool.Clear();
                result = "success";
            });
            ++sent;
        });
        for (const QString& name : answers)
            pool.Signal(name);
        QTest::qWait(400);
        QCOMPARE(result, outcome);
        QCOMPARE(pool.PendingCount(), 0);
        pool.Signal("+OK"); // a late answer changes nothing
        QCOMPARE(result, outcome);
        QVERIFY(sent <= 1);
    }

    void groupRunsItsJobsOneAfterAnother()
    {
        TJobPool pool;
        TJobGroup group(pool);
        QStringList ran;
        QSignalSpy finished(&group, &TJobGroup::Finished);
        group.Prepare();
        for (const char* name : {"r0", "r1", "r2"}) {
            group.Add([&ran, name] {
                ran << QString(name) + "+";
                DelayMs(50); // the next row waits for this one to return
                ran << QString(name) + "-";
            });
        }
        group.Run();
        QVERIFY(ran.isEmpty()); // rows run from the event loop, not inside Run
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(ran, QStringList({"r0+", "r0-", "r1+", "r1-", "r2+", "r2-"}));
        QVERIFY(!group.IsRunning());
    }

    void cancelLetsTheRunningRowFinish_data()
    {
        QTest::addColumn<bool>("byPoolClear");
        QTest::newRow("stop button") << false;
        QTest::newRow("pool cleared by a handshake") << true;
    }
    void cancelLetsTheRunningRowFinish()
    {
        QFETCH(bool, byPoolClear);
        TJobPool pool;
        TJobGroup group(pool);
        QSignalSpy finished(&group, &TJobGroup::Finished);
        QStringList ran;
        group.Prepare();
        group.Add([&] {
            QTimer::singleShot(20, [&] { byPoolClear ? pool.Clear() : group.Cancel(); });
            DelayMs(100);
            ran << "row0 done";
        });
        group.Add([&] { ran << "row1"; });
        group.Run();
        QTRY_COMPARE(ran, QStringList({"row0 done"}));
        QTest::qWait(50);
        QCOMPARE(ran, QStringList({"row0 done"}));
        QCOMPARE(finished.count(), 1);

        // The group can run again after a stop.
        group.Prepare();
        group.Add([&] { ran << "again"; });
        group.Run();
        QTRY_COMPARE(ran.last(), QString("again"));
    }
};

QTEST_GUILESS_MAIN(TestJobPool)
#include "tst_JobPool.moc"
