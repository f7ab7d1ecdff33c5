// The main-thread job pool: delayed jobs, signal-triggered jobs, ordered groups and clearing.
#include "uConfigHandshake.h"
#include "uJobPool.h"
#include "uUartTrx.h"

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
        // The start value of -1 marks "not run yet", so it can't pass the delay check by accident.
        qint64 ranAt = -1;
        int runs = 0;
        pool.Delay(150, [&] {
            ranAt = clock.elapsed();
            ++runs;
        });
        QCOMPARE(pool.PendingCount(), 1);
        QTRY_COMPARE(runs, 1);
        // Only the lower bound is checked: a busy machine may run the job late, but it must not
        // run before 150 ms. The measured time is printed on failure.
        QVERIFY2(ranAt >= 150, qPrintable(QString::number(ranAt)));
        // Waits longer than the job's own 150 ms delay, so a job that repeated itself would show
        // up as a second run.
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
        // A wait stays registered after its signal, and waits on one signal run in the order they
        // were added, so two signals give the pair twice.
        QCOMPARE(ran, QStringList({"first", "second", "first", "second"}));
        pool.ClearSignalWaits("s");
        pool.Signal("s");
        QCOMPARE(ran.size(), 4);
    }

    // The config-mode handshake as the window runs it on the pool: "+++", then "a" on the module's
    // "a", success on its "+OK"; a second click starts it afresh and the first says nothing more.
    void configHandshake_data()
    {
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("outcomes");
        QTest::newRow("both answers")
            << 1 << QStringList{"a", "+OK"} << QStringList{"+++", "a"} << QStringList{"success"};
        QTest::newRow("no answer") << 1 << QStringList{} << QStringList{"+++"} << QStringList{"failure"};
        QTest::newRow("a only") << 1 << QStringList{"a"} << QStringList{"+++", "a"} << QStringList{"failure"};
        // The early "+OK" arrives while "a" is still awaited and is ignored. The "a" then gets its
        // reply, but no further "+OK" follows, so the time-out ends it as a failure.
        QTest::newRow("+OK before a counts for nothing")
            << 1 << QStringList{"+OK", "a"} << QStringList{"+++", "a"} << QStringList{"failure"};
        // Both clicks send "+++", yet only the second handshake reports an outcome.
        QTest::newRow("two clicks within the time-out")
            << 2 << QStringList{"a", "+OK"} << QStringList{"+++", "+++", "a"} << QStringList{"success"};
    }
    void configHandshake()
    {
        QFETCH(int, clicks);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, outcomes);
        const QMap<QString, QString> signalOf{{"a", TUartTrx::SignalGotA}, {"+OK", TUartTrx::SignalGotOk}};
        TJobPool pool;
        QStringList wire;
        QStringList results;
        // The starts follow each other without returning to the event loop, so a second click
        // falls inside the first one's 300 ms.
        for (int i = 0; i < clicks; ++i)
            StartConfigHandshake(
                pool, [&](const QString& AsText) { wire << AsText; }, [&] { results << "success"; },
                [&] { results << "failure"; }, 300);
        for (const QString& answer : answers)
            pool.Signal(signalOf[answer]);
        // Outlasts the 300 ms time-out, so a pending failure has been reported before the outcomes
        // are compared.
        QTest::qWait(400);
        QCOMPARE(results, outcomes);
        QCOMPARE(wire, sent);
        QCOMPARE(pool.PendingCount(), 0);
        pool.Signal(TUartTrx::SignalGotOk); // a late answer changes nothing
        QCOMPARE(results, outcomes);
    }

    void groupRunsItsJobsOneAfterAnother()
    {
        TJobPool pool;
        TJobGroup group(pool);
        QStringList ran;
        QSignalSpy finished(&group, &TJobGroup::Finished);
        group.Prepare();
        group.Add([&ran] {
            ran << "r0+";
            QTest::qWait(50); // the next row waits for this one to return
            ran << "r0-";
        });
        // A step is done when it says so: the next row waits for that, not for its return.
        group.AddStep([&ran](const TJobPool::TJob& done) {
            ran << "r1+";
            QTimer::singleShot(50, [&ran, done] {
                ran << "r1-";
                done();
            });
        });
        group.Add([&ran] {
            ran << "r2+";
            ran << "r2-";
        });
        group.Run();
        QVERIFY(ran.isEmpty()); // rows run from the event loop, not inside Run
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(ran, QStringList({"r0+", "r0-", "r1+", "r1-", "r2+", "r2-"}));
        QVERIFY(!group.IsRunning());
    }

    // A row's pause is the group's rest on a timer, not a wait inside the row; a stop during it ends
    // the run before the next row.
    void pauseAfterARowRunsOnATimer()
    {
        TJobPool pool;
        TJobGroup group(pool);
        QStringList ran;
        QSignalSpy finished(&group, &TJobGroup::Finished);
        QElapsedTimer clock;
        group.Prepare();
        group.Add([&] { ran << "r0"; }, 300);
        group.Add(
            [&] { ran << QString("r1 after %1").arg(clock.elapsed() >= 290 ? "the pause" : "too soon"); });
        clock.start();
        group.Run();
        QTRY_COMPARE(ran, QStringList({"r0"}));
        QCOMPARE(finished.count(), 0);
        QTRY_COMPARE(ran, QStringList({"r0", "r1 after the pause"}));
        QTRY_COMPARE(finished.count(), 1);

        group.Prepare();
        group.Add([&] { ran << "r2"; }, 300);
        group.Add([&] { ran << "r3"; });
        group.Run();
        QTRY_COMPARE(ran.last(), QString("r2"));
        group.Cancel();
        QTest::qWait(400);
        QCOMPARE(ran.last(), QString("r2"));
        QCOMPARE(finished.count(), 2);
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
            QTest::qWait(100);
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
