// The window at work against a simulated module on a pseudo-terminal: open the port, enter config
// mode, read every parameter into the panel, write them back with the one-key set, and the ways
// this fails.
#include "ModuleSimulator.h"
#include "WindowProbe.h"
#include "uLogBox.h"
#include "uMain.h"
#include "uPropertyStore.h"
#include "uSettings.h"
#include "uSoftCfg.h"
#include "uUartTrx.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>
#include <memory>

class TestWindowSerial : public QObject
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

    // Opens the window on the simulator's port; the queue runs faster than its one second so the
    // time-outs of these tests stay short.
    void openWindow(const QStringList& simulatorArguments = {})
    {
        QVERIFY(simulator.Start(folder, simulatorArguments));
        window = std::make_unique<TfrmMain>(*store);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        child<QComboBox>("dxBarComboCommName")->setEditText(simulator.PortPath());
        trigger("ActionUartOpen");
        QVERIFY2(log().contains(simulator.PortPath() + " (115200,None,_8,_1,100) Opend "), qPrintable(log()));
        QVERIFY(child<QAction>("ActionEnCfg")->isEnabled());
        transport()->SetQueueParams(200, 3);
    }

    void enterConfigMode()
    {
        trigger("ActionEnCfg");
        QTRY_VERIFY_WITH_TIMEOUT(log().contains("Enter config mode Succeed   (^_^) "), 3000);
    }

    void queryAll()
    {
        trigger("ActionUartQuery");
        QTRY_VERIFY_WITH_TIMEOUT(log().contains("Query success--[PWR]"), 10000);
    }

private slots:
    void init()
    {
        folder = QDir::currentPath() + "/" + QTest::currentTestFunction();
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
    }

    void readsAndWritesEveryParameter()
    {
        openWindow();
        enterConfigMode();
        queryAll();
        for (const char* word :
             {"WMODE", "RSNUM", "TMODE", "SLOT", "PMODE", "WTM", "UART", "SPD", "CH", "ADDR", "FEC"})
            QVERIFY2(log().contains(QString("Query success--[%1]").arg(word)), word);
        QCOMPARE(child<QLineEdit>("cxtxtdtCH")->text(),
                 simulator.StateValue("CH").isEmpty() ? QString("20") : simulator.StateValue("CH"));
        QCOMPARE(child<QComboBox>("cbbBaud")->currentText(), QString("115200"));

        // Change the channel and the work mode, then write everything and restart the module.
        child<QLineEdit>("cxtxtdtCH")->setText("42");
        child<QRadioButton>("rbFP")->click();
        child<QPushButton>("btnSet")->click();
        QTRY_VERIFY_WITH_TIMEOUT(log().contains("Set success--[Z]"), 10000);
        QVERIFY(log().contains("Set success--[CH]"));
        QTRY_COMPARE(simulator.StateValue("CH"), QString("42"));
        QCOMPARE(simulator.StateValue("WMODE"), QString("FP"));
    }

    void handshakeWithoutAnswerFailsAfterFourSeconds()
    {
        openWindow({"--no-handshake"});
        QElapsedTimer clock;
        clock.start();
        trigger("ActionEnCfg");
        QTRY_VERIFY_WITH_TIMEOUT(log().contains("Enter config mode Failure!   T_T "), 6000);
        QVERIFY2(clock.elapsed() >= 3900, qPrintable(QString::number(clock.elapsed())));
        // A late "+OK" finds nothing waiting for it.
        emit transport()->NamedSignal(TUartTrx::SignalGotA);
        emit transport()->NamedSignal(TUartTrx::SignalGotOk);
        QVERIFY(!log().contains("Succeed"));
    }

    void rejectedSetDropsTheRestOfTheQueue()
    {
        openWindow();
        enterConfigMode();
        queryAll();
        child<QLineEdit>("cxtxtdtCH")->setText("200"); // out of the module's range
        child<QPushButton>("btnSet")->click();
        QTRY_VERIFY_WITH_TIMEOUT(log().contains("Set fail--[CH]"), 10000);
        QTest::qWait(1000);
        QVERIFY(!log().contains("[FEC]") || log().indexOf("Set success--[FEC]") < 0);
        QVERIFY(!log().contains("--[Z]"));
        QCOMPARE(transport()->GetCurrentDev()->Queue().size(), size_t(0));
    }

    void silentWordTimesOut()
    {
        openWindow({"--silent", "PWR"});
        enterConfigMode();
        trigger("ActionUartQuery");
        QTRY_VERIFY_WITH_TIMEOUT(log().contains("Request Timed Out--[PWR]"), 10000);
        QVERIFY(log().contains("Query success--[FEC]"));
    }

    void queryWhileBusyOnlyAsksToWait()
    {
        openWindow({"--silent", "WMODE"});
        trigger("ActionUartQuery");
        trigger("ActionUartQuery");
        QVERIFY(log().contains("Please wait a moment !"));
    }

    void freeSendAddsTheLineEndOnlyToAtText()
    {
        openWindow({"--echo"});
        enterConfigMode();
        auto* send = child<QPlainTextEdit>("cxRichEditSend");
        send->setFocus();
        send->setPlainText("at+ver");
        QTest::keyClick(send, Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(log().contains("+VER:"), 3000); // the module took it as a whole line

        // Ctrl+Enter pressed elsewhere in the window sends nothing.
        const int before = log().count("Tx ->");
        auto* channel = child<QLineEdit>("cxtxtdtCH");
        channel->setFocus();
        QTest::keyClick(channel, Qt::Key_Return, Qt::ControlModifier);
        QTest::qWait(300);
        QCOMPARE(log().count("Tx ->"), before);
    }

    void factoryRestoreAnsweredNoSendsNothing()
    {
        openWindow();
        const int before = log().count("Tx ->");
        // Answer the question box as soon as it shows.
        QTimer::singleShot(100, [] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(top))
                    box->button(QMessageBox::No)->click();
        });
        child<QPushButton>("ButtonRecover")->click();
        QTest::qWait(300);
        QCOMPARE(log().count("Tx ->"), before);
        QVERIFY(!log().contains("AT+RELD"));
    }

    void closingThePortSwitchesTheButton()
    {
        openWindow();
        auto* button = child<QToolButton>("dxBarLargeButtonUartSwitch");
        QCOMPARE(button->defaultAction(), child<QAction>("ActionUartClose"));
        trigger("ActionUartClose");
        QVERIFY(log().contains("Serial port " + simulator.PortPath() + " closed"));
        QCOMPARE(button->defaultAction(), child<QAction>("ActionUartOpen"));
        QVERIFY(!child<QAction>("ActionEnCfg")->isEnabled());
        QTRY_VERIFY(button->menu()->isVisible()); // the settings open for the next choice
        button->menu()->close();
    }

    void manualUpgradeFreesThePortFirst()
    {
        openWindow();
        trigger("ActionRenova");
        QVERIFY2(log().contains("Serial port " + simulator.PortPath() + " closed"), qPrintable(log()));
        QCOMPARE(child<QToolButton>("dxBarLargeButtonUartSwitch")->defaultAction(),
                 child<QAction>("ActionUartOpen"));
        QWidget* upgrade = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "frmRenova")
                upgrade = top;
        QVERIFY(upgrade);
        QTRY_VERIFY(upgrade->isVisible());
        upgrade->close();
    }

    void portThatCannotOpenShowsTheSettings()
    {
        openWindow();
        trigger("ActionUartClose");
        child<QToolButton>("dxBarLargeButtonUartSwitch")->menu()->close();
        child<QComboBox>("dxBarComboCommName")->setEditText(folder + "/no-such-port");
        trigger("ActionUartOpen");
        QVERIFY(log().contains(folder + "/no-such-port Open Failure "));
        auto* button = child<QToolButton>("dxBarLargeButtonUartSwitch");
        QTRY_VERIFY(button->menu()->isVisible());
        QCOMPARE(button->defaultAction(), child<QAction>("ActionUartOpen"));
        button->menu()->close();
    }
};

QTEST_MAIN(TestWindowSerial)
#include "tst_window_serial.moc"
