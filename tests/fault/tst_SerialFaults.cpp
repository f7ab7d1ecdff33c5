// The window against a serial module that misbehaves as hardware does: one that streams garbage at
// the line's full rate, and one whose line vanishes in the middle of a query and of a one-key set.
// Each ends with the window answering, its memory bounded, the orders ended and the port usable.
#include "FaultSupport.h"
#include "WindowFixture.h"

#include <QMenu>
#include <QPushButton>
#include <QToolButton>

class TestSerialFaults : public QObject
{
    Q_OBJECT

    TWindowFixture fx;

    bool queueEmpty() const { return fx.Transport()->GetCurrentDev()->Queue().empty(); }

    // The queue runs faster than its one second so the time-outs of these tests stay short.
    void openWindow(const QStringList& simulatorArguments)
    {
        fx.OpenOnSimulator(simulatorArguments);
        fx.Transport()->SetQueueParams(200, 3);
    }

private slots:
    void init() { fx.Prepare(); }
    void cleanup()
    {
        fx.Release();
        // The user's choices survive whatever the line did.
        QVERIFY(QFile::exists(fx.Folder + "/SoftCfg.ini"));
        QVERIFY(QFile::exists(fx.Folder + "/Cfg.ini"));
    }

    void garbageAtFullLineRateLeavesTheWindowWorking()
    {
        const int seconds = FaultSeconds();
        openWindow(
            {"--baud", "115200", "--garbage-bps", "11520", "--garbage-seconds", QString::number(seconds)});
        const qint64 before = ResidentBytes();
        TResponsiveness responsiveness;
        QElapsedTimer clock;
        clock.start();
        qint64 atHalfTime = 0;
        // The user keeps working meanwhile: handshakes and queries meet the garbage.
        while (clock.elapsed() < seconds * 1000) {
            fx.Trigger("ActionEnCfg");
            QTest::qWait(500);
            if (fx.Child<QAction>("ActionUartQuery")->isEnabled())
                fx.Trigger("ActionUartQuery");
            QTest::qWait(4500);
            if (!atHalfTime && clock.elapsed() >= seconds * 500)
                atHalfTime = ResidentBytes();
        }
        const qint64 atEnd = ResidentBytes();
        qInfo(
            "garbage for %d s: longest unanswered turn %lld ms; resident memory %+lld KiB, %+lld KiB in the "
            "second half",
            seconds, responsiveness.LongestGapMs(), (atEnd - before) / 1024, (atEnd - atHalfTime) / 1024);
        QVERIFY2(responsiveness.LongestGapMs() < 1000,
                 qPrintable(QString::number(responsiveness.LongestGapMs())));
        QVERIFY2(atEnd - before < 128 * 1024 * 1024, qPrintable(QString::number(atEnd - before)));
        QVERIFY(fx.Log().contains("[Rx <-]"));

        // Every order the garbage met has ended, and the port closes and opens again.
        QTRY_VERIFY_WITH_TIMEOUT(queueEmpty(), 10000);
        fx.Trigger("ActionUartClose");
        fx.Child<QToolButton>("dxBarLargeButtonUartSwitch")->menu()->close();
        QVERIFY(fx.Log().contains("Serial port " + fx.Simulator.PortPath() + " closed"));
        fx.Trigger("ActionUartOpen");
        QCOMPARE(fx.Log().count(fx.Simulator.PortPath() + " (115200,"), 2);
    }

    void lineVanishingEndsTheRunningOrders_data()
    {
        QTest::addColumn<bool>("oneKeySet");
        QTest::addColumn<QString>("firstOutcome");
        QTest::newRow("during a query") << false << "Query success--[WMODE]";
        QTest::newRow("during a one-key set") << true << "Set success--[WMODE]";
    }
    void lineVanishingEndsTheRunningOrders()
    {
        QFETCH(bool, oneKeySet);
        QFETCH(QString, firstOutcome);
        // Replies come late, so the line can go while the orders are on their way. The port is a
        // link that goes with the simulator, as an unplugged adapter's node does.
        openWindow({"--late-ms", "150", "--link", fx.Folder + "/ttyVanishing"});
        fx.Trigger("ActionEnCfg");
        QTRY_VERIFY_WITH_TIMEOUT(fx.Log().contains("Enter config mode Succeed"), 5000);
        if (oneKeySet) {
            fx.Trigger("ActionUartQuery");
            QTRY_VERIFY_WITH_TIMEOUT(fx.Log().contains("Query success--[PWR]"), 20000);
            fx.Child<QPushButton>("btnSet")->click();
        } else {
            fx.Trigger("ActionUartQuery");
        }
        QTRY_VERIFY_WITH_TIMEOUT(fx.Log().contains(firstOutcome), 10000);
        TResponsiveness responsiveness;
        fx.Simulator.Stop();

        QTRY_VERIFY_WITH_TIMEOUT(fx.Log().contains("Serial port " + fx.Simulator.PortPath() + " lost"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(queueEmpty(), 10000);
        QVERIFY2(fx.Log().contains("Request Timed Out") || fx.Log().contains("fail--["),
                 qPrintable(fx.Log().right(2000)));
        QVERIFY2(responsiveness.LongestGapMs() < 1000,
                 qPrintable(QString::number(responsiveness.LongestGapMs())));

        // The port is gone: opening it again says so, and nothing else breaks.
        fx.Trigger("ActionUartClose");
        fx.Child<QToolButton>("dxBarLargeButtonUartSwitch")->menu()->close();
        fx.Trigger("ActionUartOpen");
        QVERIFY2(fx.Log().contains(fx.Simulator.PortPath() + " Open Failure "),
                 qPrintable(fx.Log().right(1500)));
        fx.Child<QToolButton>("dxBarLargeButtonUartSwitch")->menu()->close();
    }
};

QTEST_MAIN(TestSerialFaults)
#include "tst_SerialFaults.moc"
