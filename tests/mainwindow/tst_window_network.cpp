// The window in network mode against simulated modules in a test network: the search fills the
// device list, selection and find work on it, free text reaches every selected module, and the
// panel reads and writes the selected modules. Modules 0 to 2 take AT text directly (module 2 never
// answers a restart), module 3 sits behind a network adapter and needs the config-mode handshake,
// module 4 never answers AT text.
#include "ModuleSimulator.h"
#include "SkipWithoutTestLan.h"
#include "TestLan.h"
#include "WindowProbe.h"
#include "uDevice.h"
#include "uHistoryView.h"
#include "uLogBox.h"
#include "uMain.h"
#include "uPropertyStore.h"
#include "uSettings.h"
#include "uSoftCfg.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

class TestWindowNetwork : public QObject
{
    Q_OBJECT

    QString folder;
    std::unique_ptr<TestLan> lan;
    ModuleSimulator simulator;
    std::unique_ptr<TPropertyStore> store;
    // Built from *store, so it has to go before the store. Declaring it later gives that order on
    // destruction, and cleanupTestCase() resets it by hand as well.
    std::unique_ptr<TfrmMain> window;

    template <typename T> T* child(const char* name) const { return FindControl<T>(window.get(), name); }
    QString log() const { return MainLogText(window.get()); }
    QTreeWidget* list() const { return child<QTreeWidget>("cxListViewDevs"); }

    static QString macOf(int AModule) { return QString("02AABB%1").arg(AModule + 1, 6, 10, QChar('0')); }
    QString stateValue(int AModule, const QString& AWord) const
    {
        QFile file(folder + "/modules/" + macOf(AModule) + ".state");
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith(AWord.toLatin1() + '='))
                return QString::fromLatin1(line.mid(AWord.size() + 1));
        return QString();
    }
    QTreeWidgetItem* rowOf(const QString& AIp) const
    {
        const QList<QTreeWidgetItem*> rows = list()->findItems(AIp, Qt::MatchExactly, 1);
        return rows.isEmpty() ? nullptr : rows.first();
    }
    // Ticks the rows of the addresses by a click into their "Sel" column, as a technician does.
    void tickRows(const QStringList& AIps)
    {
        for (const QString& ip : AIps) {
            QTreeWidgetItem* row = rowOf(ip);
            QVERIFY2(row, qPrintable(ip));
            const QPoint inSel(list()->header()->sectionViewportPosition(0) + 5,
                               list()->visualItemRect(row).center().y());
            QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, inSel);
        }
    }
    void clickToolButton(const char* AAction)
    {
        QWidget* button = child<QToolBar>("dxBarManager1Bar1")->widgetForAction(child<QAction>(AAction));
        QVERIFY(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static QString caption(int AModule)
    {
        return QString("Tarvo-LoRa-00%1 (%2): ").arg(AModule + 1).arg(macOf(AModule));
    }
    // The module ticked alone and read into the panel, with a new channel typed in.
    void readAndTypeChannel(int AModule, const QString& AChannel)
    {
        tickRows({QString("198.18.1.1%1").arg(AModule)});
        const int clicked = log().size();
        clickToolButton("ActionUartQuery");
        QTRY_VERIFY_WITH_TIMEOUT(log().indexOf("Query success-" + macOf(AModule) + "-[PWR]", clicked) > 0,
                                 15000);
        auto* channel = child<QLineEdit>("cxtxtdtCH");
        QTest::mouseClick(channel, Qt::LeftButton);
        channel->selectAll();
        QTest::keyClicks(channel, AChannel);
    }
    // The module's newest one-key set in the history, once the writer's thread has kept it.
    std::optional<TProvisionRecord> lastSet(const QString& AMac)
    {
        return NewestRecord([&](const TProvisionRecord& record) {
            return record.sMac == AMac && record.sKind == TProvisionRecord::KindConfig;
        });
    }

private slots:
    void initTestCase()
    {
        SKIP_WITHOUT_TEST_LAN();
        folder = QDir::currentPath();
        lan = std::make_unique<TestLan>(QList<TestLan::Link>{
            {"198.18.1.1/24",
             {"198.18.1.10/24", "198.18.1.11/24", "198.18.1.12/24", "198.18.1.13/24", "198.18.1.14/24"}}});
        QVERIFY2(lan->Error().isEmpty(), qPrintable(lan->Error()));
        QVERIFY(lan->EnterModules());
        // Modules 0 and 3 start from values of their own, so a read shows where the panel's came from.
        QVERIFY(QDir(folder).mkpath("modules"));
        for (const auto& [module, channel] : {std::pair{0, "41"}, std::pair{3, "44"}}) {
            QFile state(folder + "/modules/" + macOf(module) + ".state");
            QVERIFY(state.open(QIODevice::WriteOnly));
            state.write(QByteArray("CH=") + channel + "\nPWR=12\n");
        }
        QVERIFY(simulator.StartNetwork(folder, {"--udp-addr",      "198.18.1.10",
                                                "--udp-addr",      "198.18.1.11",
                                                "--udp-addr",      "198.18.1.12",
                                                "--udp-addr",      "198.18.1.13",
                                                "--udp-addr",      "198.18.1.14",
                                                "--udp-handshake", "3",
                                                "--udp-mute",      "4",
                                                "--udp-silent",    "2:Z",
                                                "--state-dir",     folder + "/modules",
                                                "--search-word",   "find-modules"},
                                       5));
        QVERIFY(lan->EnterTool());

        CreateSettings(folder + "/Cfg.ini");
        IniSearch->SearchWord = "find-modules";
        store = std::make_unique<TPropertyStore>(folder + "/SoftCfg.ini", SoftCfgControls());
        window = std::make_unique<TfrmMain>(*store);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // Each test starts from a fresh network mode whose search has listed the three modules.
    void init()
    {
        QVERIFY(window);
        child<QAction>("ActionUseUdp")->trigger();
        QCOMPARE(list()->topLevelItemCount(), 0);
        // The search button rests for a moment after each search.
        QTRY_VERIFY(child<QAction>("ActionSearch")->isEnabled());
        child<QAction>("ActionSearch")->trigger();
        QTRY_COMPARE(list()->topLevelItemCount(), 5);
    }
    void cleanupTestCase()
    {
        window.reset();
        simulator.Stop();
        if (IniOpt)
            FreeSettings();
        if (lan)
            lan->EnterHost();
        lan.reset();
    }

    void searchListsEveryModule()
    {
        QVERIFY(child<QWidget>("cxGroupBoxDevs")->isVisible());
        QStringList ips;
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            ips << list()->topLevelItem(i)->text(1);
        // The answers may arrive in any order, so the addresses are sorted before the comparison.
        ips.sort();
        QCOMPARE(ips,
                 QStringList({"198.18.1.10", "198.18.1.11", "198.18.1.12", "198.18.1.13", "198.18.1.14"}));
        QVERIFY(log().contains("198.18.1.1:48899 -> 255.255.255.255:48899"));
    }

    void selectionShowsTheModuleToolBar()
    {
        // cxButton8 selects the listed modules and cxButton4 clears the selection; the module bar
        // comes and goes with it.
        child<QPushButton>("cxButton8")->click();
        QVERIFY(child<QToolBar>("RzToolbarPfm")->isVisible());
        child<QPushButton>("cxButton4")->click();
        QVERIFY(!child<QToolBar>("RzToolbarPfm")->isVisible());
    }

    // Back in serial mode after a device was ticked and unticked, the module bar is there again.
    void moduleBarComesBackInSerialMode()
    {
        QTest::mouseClick(child<QPushButton>("cxButton8"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>("cxButton4"), Qt::LeftButton);
        QVERIFY(!child<QToolBar>("RzToolbarPfm")->isVisible());
        // The window stays in serial mode after this test; init() switches it back for the next
        // one.
        child<QAction>("ActionUseUart")->trigger();
        QVERIFY(child<QToolBar>("RzToolbarPfm")->isVisible());
        QVERIFY(!child<QWidget>("cxGroupBoxDevs")->isVisible());
    }

    // The list opens wide enough for every column's caption and the modules' addresses.
    void deviceListShowsItsColumnsWithoutDragging()
    {
        auto* box = child<QWidget>("cxGroupBoxDevs");
        QVERIFY2(box->width() >= box->sizeHint().width(),
                 qPrintable(QString("%1 < %2").arg(box->width()).arg(box->sizeHint().width())));
        const QFontMetrics metrics = list()->fontMetrics();
        // Each of these columns has to fit its caption or its longest cell, whichever is wider.
        // Column 0 only carries the tick and is left out.
        for (int column = 1; column <= 4; ++column) {
            int widest = metrics.horizontalAdvance(list()->headerItem()->text(column));
            for (int row = 0; row < list()->topLevelItemCount(); ++row)
                widest = std::max(widest, metrics.horizontalAdvance(list()->topLevelItem(row)->text(column)));
            QVERIFY2(list()->columnWidth(column) >= widest, qPrintable(QString::number(column)));
        }
        // Column 5 is taken off the total width, so it alone may reach past the right edge.
        QVERIFY(list()->viewport()->width() >= list()->header()->length() - list()->columnWidth(5));
    }

    void findSelectsByMacPart()
    {
        const QString mac = list()->topLevelItem(1)->text(3);
        auto* find = child<QLineEdit>("cxTextEditPos");
        find->setFocus();
        find->selectAll();
        // The keys arrive one at a time. The modules' addresses end in 0001 to 0005, so the first
        // three zeros still fit all five rows and only the last digit picks one.
        QTest::keyClicks(find, mac.right(4).toLower());
        QCOMPARE(list()->currentItem(), list()->topLevelItem(1));
    }

    void freeTextReachesEverySelectedModule()
    {
        child<QPushButton>("cxButton8")->click();
        auto* send = child<QPlainTextEdit>("cxRichEditSend");
        send->setFocus();
        send->setPlainText("at+ver");
        QTest::keyClick(send, Qt::Key_Return, Qt::ControlModifier);
        for (const char* ip : {"198.18.1.10", "198.18.1.11", "198.18.1.12"}) {
            // The answer is awaited first; the line for the sending must be there by then and
            // needs no wait. Modules 3 and 4 are left out, as one needs the handshake and the
            // other never answers.
            QTRY_VERIFY_WITH_TIMEOUT(log().contains(QString("198.18.1.1:48899 <- %1:48899").arg(ip)), 3000);
            QVERIFY(log().contains(QString("198.18.1.1:48899 -> %1:48899").arg(ip)));
        }
        QVERIFY(log().contains("at+ver"));
        QCOMPARE(send->toPlainText(), QString("at+ver")); // the box keeps its text
    }

    // With nothing selected there is nothing to read or configure: the commands say so by being off.
    void moduleCommandsNeedASelectedModule()
    {
        QVERIFY(child<QAction>("ActionUartQuery")->isVisible());
        // Waiting here lets the checks of the other two commands do without a wait.
        QTRY_VERIFY(!child<QAction>("ActionUartQuery")->isEnabled());
        QVERIFY(!child<QAction>("ActionEnCfg")->isEnabled());
        QVERIFY(!child<QAction>("ActionEntm")->isEnabled());
        tickRows({"198.18.1.10"});
        QTRY_VERIFY(child<QAction>("ActionUartQuery")->isEnabled());
        QVERIFY(child<QAction>("ActionEnCfg")->isEnabled());
        QVERIFY(child<QPushButton>("btnSet")->isEnabled());
    }

    // A module that takes AT text directly and one behind a network adapter: the read fills the
    // panel from the first selected, the set reaches both.
    void panelReadsAndWritesTwoModules()
    {
        tickRows({"198.18.1.10", "198.18.1.13"});
        clickToolButton("ActionUartQuery");
        QVERIFY(log().contains("2 modules selected: the panel shows the first, Tarvo-LoRa-00"));
        // Which of the two counts as first may differ between runs, so the log decides. Module 0
        // is listed as Tarvo-LoRa-001 and module 3 as Tarvo-LoRa-004.
        const bool moduleZeroFirst =
            log().contains("the panel shows the first, Tarvo-LoRa-001 (" + macOf(0) + ")");
        const QString shownMac = macOf(moduleZeroFirst ? 0 : 3);
        const QString otherMac = macOf(moduleZeroFirst ? 3 : 0);
        auto* channel = child<QLineEdit>("cxtxtdtCH");
        QTRY_VERIFY_WITH_TIMEOUT(log().contains("Query success-" + shownMac + "-[PWR]"), 15000);
        // 41 or 44 shows which module filled the panel; the 12 below fits both.
        QCOMPARE(channel->text(), QString(moduleZeroFirst ? "41" : "44"));
        QCOMPARE(child<QLineEdit>("cxtxtdtPWR")->text(), QString("12"));
        QVERIFY(!log().contains("Query success-" + otherMac));
        QVERIFY(window->grab().save(folder + "/network-read.png"));

        QTest::mouseClick(channel, Qt::LeftButton);
        channel->selectAll();
        QTest::keyClicks(channel, "77");
        QTest::mouseClick(child<QPushButton>("btnSet"), Qt::LeftButton);
        for (int module : {0, 3}) {
            // Read from the module's state file, so it shows that the value arrived and not just
            // that the window reports it.
            QTRY_COMPARE_WITH_TIMEOUT(stateValue(module, "CH"), QString("77"), 20000);
            const QString done = QString("Tarvo-LoRa-00%1 (%2): all parameters set, module restarted")
                                     .arg(module + 1)
                                     .arg(macOf(module));
            QTRY_VERIFY_WITH_TIMEOUT(log().contains(done), 5000);
            QVERIFY(log().contains("Set success-" + macOf(module) + "-[CH]"));
        }
        // Module 1 was listed but not ticked, so the set must pass it by.
        QVERIFY(stateValue(1, "CH") != "77");
    }

    // A silent module is told as such, and the module beside it is written all the same.
    void silentModuleIsReportedAndItsNeighbourWritten()
    {
        // Module 1 is read on its own first, which fills the panel. Module 4 is ticked only after
        // that, so the set goes to both.
        tickRows({"198.18.1.11"});
        clickToolButton("ActionUartQuery");
        QTRY_VERIFY_WITH_TIMEOUT(log().contains("Query success-" + macOf(1) + "-[PWR]"), 15000);
        tickRows({"198.18.1.14"});
        auto* channel = child<QLineEdit>("cxtxtdtCH");
        QTest::mouseClick(channel, Qt::LeftButton);
        channel->selectAll();
        QTest::keyClicks(channel, "55");
        QTest::mouseClick(child<QPushButton>("btnSet"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(stateValue(1, "CH"), QString("55"), 20000);
        const QString silent = "Tarvo-LoRa-005 (" + macOf(4) + "): ";
        QTRY_VERIFY_WITH_TIMEOUT(log().contains(silent + "No answer to AT+"), 20000);
        QVERIFY(log().contains("Request Timed Out-" + macOf(4) + "-["));
        QVERIFY(!log().contains(silent + "all parameters set"));
        QTRY_VERIFY(
            log().contains("Tarvo-LoRa-002 (" + macOf(1) + "): all parameters set, module restarted"));

        // Each module's set is in the history, the silent one's too.
        QTest::mouseClick(child<QWidget>("dxBarLargeButtonHistory"), Qt::LeftButton);
        THistoryView* view = nullptr;
        // The assignment is part of the condition, so the lookup is repeated until the history
        // view exists.
        QTRY_VERIFY((view = child<THistoryView>("frmHistory")) != nullptr);
        // Refreshes on every call because the callers poll for a record that may be written late.
        // Of several matching records the last in Shown() is kept, and no match gives an empty
        // optional.
        const auto lastSet = [&view](const QString& AMac) {
            view->Refresh();
            std::optional<TProvisionRecord> found;
            for (const TProvisionRecord& record : view->Shown())
                if (record.sMac == AMac && record.sKind == TProvisionRecord::KindConfig)
                    found = record;
            return found;
        };
        QTRY_VERIFY_WITH_TIMEOUT(lastSet(macOf(4)).has_value(), 5000);
        const TProvisionRecord silentSet = *lastSet(macOf(4));
        QCOMPARE(silentSet.sResult, QString("no answer"));
        QCOMPARE(silentSet.sLink, QString("198.18.1.14"));
        // Once a word gets no answer the remaining ones are not tried, so the last word of the
        // record is marked as not sent.
        QCOMPARE(silentSet.Words.last().sOutcome, QString("not sent"));
        QTRY_VERIFY(lastSet(macOf(1)).has_value());
        QCOMPARE(lastSet(macOf(1))->sResult, QString("ok"));
        view->close();
    }

    // Commands clicked while the set of a module behind a network adapter runs wait for its end:
    // no "+++" goes into the set's dialogue, its restart is told as answered, and each command
    // gets its own line afterwards.
    void commandsClickedDuringASetWaitTheirTurn()
    {
        readAndTypeChannel(3, "78");
        const int clicked = log().size();
        QTest::mouseClick(child<QPushButton>("btnSet"), Qt::LeftButton);
        clickToolButton("ActionEnCfg");
        QTest::mouseClick(child<QPushButton>("ButtonVer"), Qt::LeftButton);
        QVERIFY(log().indexOf("Please wait a moment !", clicked) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(log().indexOf("+VER:", clicked) > 0, 30000);
        const QString text = log();
        const int setEnd = text.indexOf(caption(3) + "all parameters set, module restarted", clicked);
        QVERIFY2(setEnd > 0, qPrintable(text.mid(clicked)));
        QVERIFY(text.indexOf(caption(3) + "Enter config mode Succeed", clicked) > setEnd);
        QVERIFY(text.indexOf("+VER:", clicked) > setEnd);
        QVERIFY(!text.mid(clicked).contains("Set fail-" + macOf(3)));
        QCOMPARE(stateValue(3, "CH"), QString("78"));
    }

    // A module that restarts without a word: its line does not claim the restart, and neither does
    // its record.
    void unansweredRestartIsToldAndRecorded()
    {
        readAndTypeChannel(2, "79");
        const int clicked = log().size();
        QTest::mouseClick(child<QPushButton>("btnSet"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(log().indexOf(caption(2) +
                                                   "all parameters set, but no answer to the restart "
                                                   "(AT+Z): not confirmed that the module restarted",
                                               clicked) > 0,
                                 20000);
        QVERIFY(log().indexOf("Set success-" + macOf(2) + "-[CH]", clicked) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(lastSet(macOf(2)) && lastSet(macOf(2))->sResult == "not confirmed", 5000);
        QCOMPARE(lastSet(macOf(2))->sError, QString("AT+Z not confirmed"));
    }

    void deviceMenuOpensTheUpgradeDialogForItsDevice()
    {
        QTreeWidgetItem* row = list()->topLevelItem(2);
        const QPoint inRow = list()->visualItemRect(row).center();
        // Sends the list's own signal in place of a right click, with the position in viewport
        // coordinates, as visualItemRect() gives it.
        emit list()->customContextMenuRequested(inRow);
        auto* menu = child<QMenu>("dxBarPopupMenuLv");
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->title(), row->text(3));
        menu->close();
        // The menu is closed by now, so its entry has to act on the device it was opened for, here
        // the one in row 2.
        menu->findChild<QAction*>("dxBarLargeButtonLvRenova")->trigger();
        QWidget* dialog = window->findChild<QWidget*>("FrmDevRenova");
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<QLineEdit*>("cxTextEditDevMac")->text(), row->text(3));
        QCOMPARE(dialog->findChild<QLineEdit*>("cxTextEditDevIp")->text(), row->text(1));
        dialog->close();
    }

    // Closing the window while a module behind a network adapter is led into config mode for a
    // set: the set never starts, and the module leaves config mode again before the window closes.
    // (Last: the window is closed afterwards.)
    void closingDuringAHandshakeLeavesTheModuleOutOfConfigMode()
    {
        const QString channelBefore = stateValue(3, "CH");
        readAndTypeChannel(3, channelBefore == "81" ? "82" : "81");
        const int clicked = log().size();
        QTest::mouseClick(child<QPushButton>("btnSet"), Qt::LeftButton);
        window->close();
        QVERIFY(window->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 10000);
        const QString text = log().mid(clicked);
        QVERIFY2(text.contains(caption(3) + "config mode left (AT+ENTM answered)"), qPrintable(text));
        QVERIFY(!text.contains("-" + macOf(3) + "-[WMODE]"));
        QCOMPARE(stateValue(3, "CH"), channelBefore);
    }
};

// The window meets a screen of a technician's laptop (1366 x 768), where it may grow to show the
// device list beside the panel.
int main(int argc, char** argv)
{
    const QByteArray screens =
        R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768,
                                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    const QString config = QDir::current().filePath("laptop-screen.json");
    QFile file(config);
    // A short write would leave incomplete JSON, so the program ends with 1 before any test runs.
    if (!file.open(QIODevice::WriteOnly) || file.write(screens) != screens.size())
        return 1;
    file.close();
    // The QApplication constructor loads the platform plugin, so the variable must be set and the
    // file closed before it. QTEST_MAIN makes the application itself and leaves no room for this
    // step.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    QApplication app(argc, argv);
    TestWindowNetwork test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_window_network.moc"
