// The window against a serial module that misbehaves as hardware does: one that streams garbage at
// the line's full rate, and one whose line vanishes in the middle of a query and of a one-key set.
// Each ends with the window answering, its memory bounded, the orders ended and the port usable.
#include "FaultSupport.h"
#include "ModuleSimulator.h"
#include "WindowProbe.h"
#include "uMain.h"
#include "uPropertyStore.h"
#include "uSettings.h"
#include "uSoftCfg.h"
#include "uUartTrx.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <memory>

class TestSerialFaults : public QObject
{
    Q_OBJECT

    QString folder;
    ModuleSimulator simulator;
    std::unique_ptr<TPropertyStore> store;
    std::unique_ptr<TfrmMain> window;

    template <typename T> T* child(const char* name) const { return FindControl<T>(window.get(), name); }
    void trigger(const char* action) { child<QAction>(action)->trigger(); }
    TUartTrx* transport() const { return window->findChildren<TUartTrx*>().last(); }
    QString log() const { return MainLogText(window.get()); }
    bool queueEmpty() const { return transport()->GetCurrentDev()->Queue().empty(); }

    void openWindow(const QStringList& simulatorArguments)
    {
        QVERIFY(simulator.Start(folder, simulatorArguments));
        window = std::make_unique<TfrmMain>(*store);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        child<QComboBox>("dxBarComboCommName")->setEditText(simulator.PortPath());
        trigger("ActionUartOpen");
        QVERIFY2(log().contains(simulator.PortPath() + " (115200,"), qPrintable(log()));
        transport()->SetQueueParams(200, 3);
    }

private slots:
    void init()
    {
        folder = QDir::currentPath() + "/" + QTest::currentTestFunction() + QTest::currentDataTag();
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        CreateSettings(folder + "/Cfg.ini");
        store = std::make_unique<TPropertyStore>(folder + "/SoftCfg.ini", SoftCfgControls());
    }
    void cleanup()
    {
        window.reset();
        simulator.Stop();
        FreeSettings();
        // The user's choices survive whatever the line did.
        QVERIFY(QFile::exists(folder + "/SoftCfg.ini"));
        QVERIFY(QFile::exists(folder + "/Cfg.ini"));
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
            trigger("ActionEnCfg");
            QTest::qWait(500);
            if (child<QAction>("ActionUartQuery")->isEnabled())
                trigger("ActionUartQuery");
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
        QVERIFY(log().contains("[Rx <-]"));

        // Every order the garbage met has ended, and the port closes and opens again.
        QTRY_VERIFY_WITH_TIMEOUT(queueEmpty(), 10000);
        trigger("ActionUartClose");
        child<QToolButton>("dxBarLargeButtonUartSwitch")->menu()->close();
        QVERIFY(log().contains("Serial port " + simulator.PortPath() + " closed"));
        trigger("ActionUartOpen");
        QCOMPARE(log().count(simulator.PortPath() + " (115200,"), 2);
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
        // Replies come late, so the line can go while the orders are on their way.
        openWindow({"--late-ms", "150"});
        trigger("ActionEnCfg");
        QTRY_VERIFY_WITH_TIMEOUT(log().contains("Enter config mode Succeed"), 5000);
        if (oneKeySet) {
            trigger("ActionUartQuery");
            QTRY_VERIFY_WITH_TIMEOUT(log().contains("Query success--[PWR]"), 20000);
            child<QPushButton>("btnSet")->click();
        } else {
            trigger("ActionUartQuery");
        }
        QTRY_VERIFY_WITH_TIMEOUT(log().contains(firstOutcome), 10000);
        TResponsiveness responsiveness;
        simulator.Stop();

        QTRY_VERIFY_WITH_TIMEOUT(log().contains("Serial port " + simulator.PortPath() + " lost"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(queueEmpty(), 10000);
        QVERIFY2(log().contains("Request Timed Out") || log().contains("fail--["),
                 qPrintable(log().right(2000)));
        QVERIFY2(responsiveness.LongestGapMs() < 1000,
                 qPrintable(QString::number(responsiveness.LongestGapMs())));

        // The port is gone: opening it again says so, and nothing else breaks.
        trigger("ActionUartClose");
        child<QToolButton>("dxBarLargeButtonUartSwitch")->menu()->close();
        trigger("ActionUartOpen");
        QVERIFY(log().contains(simulator.PortPath() + " Open Failure "));
        child<QToolButton>("dxBarLargeButtonUartSwitch")->menu()->close();
    }
};

QTEST_MAIN(TestSerialFaults)
#include "tst_SerialFaults.moc"
