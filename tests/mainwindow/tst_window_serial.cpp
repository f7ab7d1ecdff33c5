// The window at work against a simulated module on a pseudo-terminal: open the port, enter config
// mode, read every parameter into the panel, write them back with the one-key set, and the ways
// this fails.
#include "WindowFixture.h"
#include "uHistoryView.h"
#include "uPluginManager.h"
#include "uPluginPaths.h"
#include "uQParams.h"
#include "uRecordsTarget.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QTableWidget>
#include <QToolButton>

class TestWindowSerial : public QObject
{
    Q_OBJECT

    TWindowFixture fx;

    // Opens the window on the simulator's port; the queue runs faster than its one second so the
    // time-outs of these tests stay short.
    void openWindow(const QStringList& simulatorArguments = {})
    {
        fx.OpenOnSimulator(simulatorArguments);
        // A failed check in a helper such as this one leaves only the helper; the calling case
        // runs on, so its later failures may just follow from this one.
        QVERIFY2(fx.Log().contains(fx.Simulator.PortPath() + " (115200,None,_8,_1,100) Opend "),
                 qPrintable(fx.Log()));
        QVERIFY(fx.Child<QAction>("ActionEnCfg")->isEnabled());
        fx.Transport()->SetQueueParams(200, 3);
    }

    // Needs a port that is already open. It returns once the log tells of success, so a caller may
    // query or set straight after it.
    void enterConfigMode()
    {
        fx.Trigger("ActionEnCfg");
        QTRY_VERIFY_WITH_TIMEOUT(fx.Log().contains("Enter config mode Succeed   (^_^) "), 3000);
    }

    // Does what the action does while a question box is open; answers the box with the button and
    // returns "title: text" of the box that showed (empty when none did).
    QString answerQuestion(QMessageBox::StandardButton answer, const std::function<void()>& action)
    {
        // The action may block in the box's own event loop, so the answer has to come from a timer
        // that fires inside that loop. When no box opens, the action returns first and the text
        // stays empty. The box must have the asked-for button. The timer and the text are locals
        // captured by reference, which works because the timer dies with this call.
        QString shown;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->windowTitle() + ": " + box->text();
                box->button(answer)->click();
            }
        });
        poll.start(50);
        action();
        return shown;
    }

    // PWR is the last of the twelve words to be read, so its success line means that the others
    // have had their turn. Callers rely on this when they check the other words without waiting.
    void queryAll()
    {
        fx.Trigger("ActionUartQuery");
        QTRY_VERIFY_WITH_TIMEOUT(fx.Log().contains("Query success--[PWR]"), 10000);
    }

    // The module read into the panel, with a new channel typed in.
    void readAndTypeChannel(const QString& channel)
    {
        enterConfigMode();
        queryAll();
        auto* box = fx.Child<QLineEdit>("cxtxtdtCH");
        QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        QTest::keyClicks(box, channel);
    }

    // The newest record of the kind in the history, once the writer's thread has kept it.
    std::optional<TProvisionRecord> lastRecord(const QString& kind)
    {
        return NewestRecord([&](const TProvisionRecord& record) { return record.sKind == kind; });
    }

    // Whether the module at the port answers AT text (config mode) within a second; it must answer
    // the handshake's "+++" either way, so a silent line is no answer.
    static bool answersAtText(const QString& portPath)
    {
        QSerialPort port(portPath);
        port.setBaudRate(115200);
        if (!port.open(QIODevice::ReadWrite))
            qFatal("the module's port did not open again");
        port.write("AT+VER\r\n");
        QByteArray heard;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 1000)
            if (port.waitForReadyRead(100))
                heard += port.readAll();
        port.write("+++");
        QByteArray escape;
        clock.restart();
        while (!escape.contains('a') && clock.elapsed() < 2000)
            if (port.waitForReadyRead(100))
                escape += port.readAll();
        if (!escape.contains('a'))
            qFatal("the module did not answer the handshake");
        return heard.contains("+VER:");
    }

private slots:
    // Qt Test runs init() before each case and cleanup() after it, also when the case failed, so a
    // broken case does not leave its window to the next one.
    void init() { fx.Prepare(); }
    void cleanup() { fx.Release(); }

    void readsAndWritesEveryParameter()
    {
        openWindow();
        enterConfigMode();
        queryAll();
        for (const char* word :
             {"WMODE", "RSNUM", "TMODE", "SLOT", "PMODE", "WTM", "UART", "SPD", "CH", "ADDR", "FEC"})
            QVERIFY2(fx.Log().contains(QString("Query success--[%1]").arg(word)), word);
        // The simulator may hold no value for CH until one is set; the panel is then expected to
        // show 20.
        QCOMPARE(fx.Child<QLineEdit>("cxtxtdtCH")->text(),
                 fx.Simulator.StateValue("CH").isEmpty() ? QString("20") : fx.Simulator.StateValue("CH"));
        QCOMPARE(fx.Child<QComboBox>("cbbBaud")->currentText(), QString("115200"));

        // Change the channel and the work mode, then write everything and restart the module.
        fx.Child<QLineEdit>("cxtxtdtCH")->setText("42");
        fx.Child<QRadioButton>("rbFP")->click();
        fx.Child<QPushButton>("btnSet")->click();
        // Z comes last in a one-key set and follows the restart, so waiting for it covers the
        // writes before it. With a rejected word it does not come at all, as
        // rejectedSetDropsTheRestOfTheQueue() checks.
        QTRY_VERIFY_WITH_TIMEOUT(fx.Log().contains("Set success--[Z]"), 10000);
        QVERIFY(fx.Log().contains("Set success--[CH]"));
        QTRY_COMPARE(fx.Simulator.StateValue("CH"), QString("42"));
        QCOMPARE(fx.Simulator.StateValue("WMODE"), QString("FP"));
    }

    void theQueryAndTheOneKeySetLeaveRecordsInTheHistory()
    {
        // Only this case's records: the cases before left theirs in the same station file.
        const QString station = LocalRecordsTarget().sDatabase;
        // The empty suffix is the database itself, the other two are the side files SQLite keeps
        // next to it. A write-ahead log left behind would not belong to the new database. This has
        // to happen before the window opens; a file that does not exist makes remove() return
        // false, which does no harm here.
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(station + suffix);
        openWindow({"--fw-version", "V2.3.4"});
        enterConfigMode();
        queryAll();
        fx.Child<QLineEdit>("cxtxtdtCH")->setText("43");
        QTest::mouseClick(fx.Child<QPushButton>("btnSet"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(fx.Log().contains("Set success--[Z]"), 10000);

        auto* history = fx.Child<QToolButton>("dxBarLargeButtonHistory");
        QCOMPARE(history->text(), QStringLiteral("History"));
        QTest::mouseClick(history, Qt::LeftButton);
        THistoryView* view = nullptr;
        // The assignment stands inside the retried expression, so the view is looked up again on
        // each try until the click has produced it.
        QTRY_VERIFY((view = fx.Child<THistoryView>("frmHistory")) != nullptr);
        // The records are kept on the writer's thread: the view shows them once they are there.
        QTRY_VERIFY_WITH_TIMEOUT((view->Refresh(), view->Shown().size() == 2), 5000);
        // Shown() lists the oldest record first: the query is at 0, the one-key set that followed
        // it at 1.
        const TProvisionRecord& query = view->Shown()[0];
        QCOMPARE(query.sKind, QStringLiteral("read"));
        QCOMPARE(query.sTool, QStringLiteral("Velmar_Tarvo_P"));
        QCOMPARE(query.Before.value("CH"), QStringLiteral("20"));
        const TProvisionRecord& set = view->Shown()[1];
        QCOMPARE(set.sKind, QStringLiteral("config"));
        QCOMPARE(set.sResult, QStringLiteral("ok"));
        QCOMPARE(set.sLink, fx.Simulator.PortPath());
        // Word, wanted value and outcome must meet in one entry; three matches spread over
        // different words would not count.
        bool channelSet = false;
        for (const TRecordWord& word : set.Words)
            channelSet |= word.sWord == "CH" && word.sWanted == "43" && word.sOutcome == "set";
        QVERIFY(channelSet);
        auto* table = view->findChild<QTableWidget*>("tblHistory");
        QCOMPARE(table->rowCount(), 2);
        // The table runs the other way round from Shown(): its row 0 is the newest record, so the
        // set made last is on top.
        QCOMPARE(table->item(0, 3)->text(), QStringLiteral("config"));

        auto* result = view->findChild<QComboBox*>("cbxHistoryResult");
        // Neither record passes the filter at index 2, so the table empties; index 0 lets both
        // through again. The row count is read right after each change, so the filter has to work
        // at once, without a refresh.
        result->setCurrentIndex(2);
        QCOMPARE(table->rowCount(), 0);
        result->setCurrentIndex(0);
        const QString csv = QDir::current().filePath("history.csv");
        QVERIFY(view->ExportCsv(csv));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Two records give three line ends, since the file has one line besides the records.
        QCOMPARE(file.readAll().count('\n'), 3);
        view->close();
    }

    // The upgrade window's plug-in tells how its flash loader ended; the window keeps the record.
    void theSerialUpgradesEndLeavesARecordInTheHistory()
    {
        openWindow();
        const QString firmware = QDir::current().filePath("app.hex");
        QFile file(firmware);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(":00000001FF\n");
        // Closing writes the buffered bytes to disk. The record's checksum is taken from this
        // file, so it must be complete before the notification goes out.
        file.close();
        // The test plays the plug-in's part: it fills in the parameters and sends the notification
        // itself, so no flash loader runs.
        TQParams ended;
        ended.Add(RenovaPortParam, ptUtf8String, fx.Simulator.PortPath());
        ended.Add(RenovaFileParam, ptUtf8String, firmware);
        ended.Add(RenovaResultParam, ptUtf8String, "failed");
        ended.Add(RenovaErrorParam, ptUtf8String, "Please reboot and try again");
        TQNotifyManager& notifications = TPluginManager::Instance().NotifyManager();
        notifications.Send(notifications.IdByName(RenovaEndedName), ended);

        // This is a view of the test's own, not the window's. Earlier cases may have left records
        // in the same store, so only the last one is looked at, and the test for an empty list
        // comes first because last() needs an entry.
        THistoryView view;
        TProvisionRecord upgrade;
        QTRY_VERIFY_WITH_TIMEOUT(
            (view.Refresh(), !view.Shown().isEmpty() && (upgrade = view.Shown().last()).sKind == "upgrade"),
            5000);
        QCOMPARE(upgrade.sTool, QStringLiteral("Velmar_Tarvo_P"));
        QCOMPARE(upgrade.sLink, fx.Simulator.PortPath());
        QCOMPARE(upgrade.sImageName, QStringLiteral("app.hex"));
        // The checksum covers the exact bytes of the file, the line feed included, so this text
        // must stay the same as the one written above.
        QCOMPARE(upgrade.sImageSha256,
                 QString::fromLatin1(
                     QCryptographicHash::hash(":00000001FF\n", QCryptographicHash::Sha256).toHex()));
        QCOMPARE(upgrade.sResult, QStringLiteral("failed"));
        QCOMPARE(upgrade.sError, QStringLiteral("Please reboot and try again"));
    }

    // A module slower than the window's one-second interval: its first query is sent again and
    // answered twice, and still every parameter is read, none is reported failed, and the panel
    // shows the module's values.
    void slowModuleIsReadCompletelyAtTheWindowsPacing()
    {
        // Opened without openWindow(), which would shorten the queue's interval to 200 ms. The
        // answers have to come later than the interval, here 1500 ms against 1000 ms, for a query
        // to be repeated.
        fx.OpenOnSimulator({"--late-ms", "1500"});
        fx.Trigger("ActionEnCfg");
        QTRY_VERIFY_WITH_TIMEOUT(fx.Log().contains("Enter config mode Succeed   (^_^) "), 4500);
        fx.Trigger("ActionUartQuery");
        // Twelve words answered 1.5 s late, one after another, take about 18 s; the limit leaves
        // room for repeated queries.
        QTRY_VERIFY_WITH_TIMEOUT(fx.Log().contains("Query success--[PWR]"), 45000);
        for (const char* word :
             {"WMODE", "RSNUM", "TMODE", "SLOT", "PMODE", "WTM", "UART", "SPD", "CH", "ADDR", "FEC"})
            QVERIFY2(fx.Log().contains(QString("Query success--[%1]").arg(word)), word);
        QVERIFY2(!fx.Log().contains("Query fail"), qPrintable(fx.Log()));
        QCOMPARE(fx.Child<QLineEdit>("cxtxtdtCH")->text(), QString("20"));
        QCOMPARE(fx.Child<QComboBox>("cbbBaud")->currentText(), QString("115200"));
    }

    // Commands and free text given while the set runs wait for its end: no "+++" goes into its
    // dialogue, the restart is told as answered, and each command gets its own outcome afterwards.
    void commandsClickedDuringASetWaitTheirTurn()
    {
        openWindow();
        readAndTypeChannel("44");
        const int setClicked = fx.Log().size();
        QTest::mouseClick(fx.Child<QPushButton>("btnSet"), Qt::LeftButton);
        fx.Press("ActionEnCfg");
        QTest::mouseClick(fx.Child<QPushButton>("ButtonID"), Qt::LeftButton);
        auto* send = fx.Child<QPlainTextEdit>("cxRichEditSend");
        send->setFocus();
        send->setPlainText("+++");
        QTest::keyClick(send, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(fx.Log().indexOf("Please wait a moment !", setClicked) > 0);

        QTRY_VERIFY_WITH_TIMEOUT(fx.Log().indexOf("+NID:", setClicked) > 0, 15000);
        const QString log = fx.Log();
        const int setEnd = log.indexOf("all parameters set, module restarted", setClicked);
        QVERIFY2(setEnd > 0, qPrintable(log.mid(setClicked)));
        QVERIFY2(log.indexOf("+++", setClicked) > setEnd, qPrintable(log.mid(setClicked)));
        const int entered = log.indexOf("Enter config mode Succeed", setClicked);
        QVERIFY(entered > setEnd);
        QVERIFY(log.indexOf("AT+NID", setClicked) > entered);
        QVERIFY(!log.contains("Set fail"));
        QCOMPARE(fx.Simulator.StateValue("CH"), QString("44"));
    }

    void emptyPanelSetSendsNothing_data()
    {
        QTest::addColumn<int>("locale");
        QTest::addColumn<QString>("told");
        QTest::newRow("English")
            << 0 << "Nothing to set: the panel shows no value. Read the module or choose values first.";
        QTest::newRow("Chinese") << 2052
                                 << "没有可设置的参数：参数区未显示任何值。请先读取模块参数或选择参数值。";
    }
    void emptyPanelSetSendsNothing()
    {
        QFETCH(int, locale);
        QFETCH(QString, told);
        IniSys->SystemLocale = locale;
        fx.OpenOnSimulator();
        fx.Transport()->SetQueueParams(200, 3);
        // After a factory restore the panel shows nothing the module holds.
        answerQuestion(QMessageBox::Yes,
                       [this] { QTest::mouseClick(fx.Child<QPushButton>("ButtonRecover"), Qt::LeftButton); });
        QTRY_VERIFY(fx.Log().contains("AT+RELD"));
        const int sent = fx.Log().count("Tx ->");
        QTest::mouseClick(fx.Child<QPushButton>("btnSet"), Qt::LeftButton);
        QVERIFY2(fx.Log().contains(told), qPrintable(fx.Log()));
        QTest::qWait(500);
        QCOMPARE(fx.Log().count("Tx ->"), sent);
    }

    // A module that restarts without a word: the set ends with a line that does not claim the
    // restart, and its record says the same.
    void unansweredRestartIsToldAndRecorded()
    {
        const QString station = LocalRecordsTarget().sDatabase;
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(station + suffix);
        openWindow({"--silent", "Z"});
        readAndTypeChannel("46");
        QTest::mouseClick(fx.Child<QPushButton>("btnSet"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(
            fx.Log().contains("all parameters set, but no answer to the restart (AT+Z): not "
                              "confirmed that the module restarted"),
            15000);
        QVERIFY(fx.Log().contains("Set success--[CH]"));
        QVERIFY(!fx.Log().contains("all parameters set, module restarted"));
        const std::optional<TProvisionRecord> set = lastRecord(TProvisionRecord::KindConfig);
        QVERIFY(set);
        QCOMPARE(set->sResult, QString("not confirmed"));
        QCOMPARE(set->sError, QString("AT+Z not confirmed"));
        for (const TRecordWord& word : set->Words)
            QCOMPARE(word.sOutcome, QString("set"));
    }

    // Closing the window with the module in config mode, a set running or not: a set stops after the
    // order on its way, nothing more is written and the module is not restarted; it is taken out of
    // config mode, or the log says it is left in it. The window closes after that, within a few
    // seconds.
    void closingDuringASetLeavesTheModuleAsTold_data()
    {
        QTest::addColumn<bool>("duringSet");
        QTest::addColumn<QStringList>("module");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("inConfigMode");
        QTest::newRow("leaves config mode")
            << true << QStringList{"--late-ms", "100"} << "config mode left (AT+ENTM answered)" << false;
        QTest::newRow("entered, nothing running")
            << false << QStringList{"--late-ms", "100"} << "config mode left (AT+ENTM answered)" << false;
        QTest::newRow("never answers AT+ENTM")
            << true << QStringList{"--late-ms", "100", "--silent", "ENTM"}
            << "left in config mode: no answer to AT+ENTM before the window closed" << true;
    }
    void closingDuringASetLeavesTheModuleAsTold()
    {
        QFETCH(bool, duringSet);
        QFETCH(QStringList, module);
        QFETCH(QString, told);
        QFETCH(bool, inConfigMode);
        openWindow(module);
        const QString channelBefore = fx.Simulator.StateValue("CH");
        readAndTypeChannel("47");
        if (duringSet) {
            QTest::mouseClick(fx.Child<QPushButton>("btnSet"), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(fx.Log().contains("Set success--[WMODE]"), 10000);
        }
        QElapsedTimer clock;
        clock.start();
        fx.Window->close();
        QVERIFY(fx.Window->isVisible());
        QVERIFY(fx.Log().contains("Closing: running one-key sets stop after the order on their way"));
        QTRY_VERIFY_WITH_TIMEOUT(!fx.Window->isVisible(), 10000);
        QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
        const QString log = fx.Log();
        QCOMPARE(log.contains("One-key set stopped. Written: WMODE"), duringSet);
        QVERIFY(!duringSet || log.contains("Not written: "));
        QVERIFY2(log.contains(told), qPrintable(log));
        QVERIFY(!log.contains("AT+Z"));
        fx.Window.reset();
        QCOMPARE(fx.Simulator.StateValue("CH"), channelBefore); // written values were never applied
        QCOMPARE(answersAtText(fx.Simulator.PortPath()), inConfigMode);
    }

    void handshakeWithoutAnswerFailsAfterFourSeconds()
    {
        openWindow({"--no-handshake"});
        QElapsedTimer clock;
        // Started before the action, so the measured time covers the whole wait. The lower bound
        // of 3900 ms allows for a timer that fires a little early.
        clock.start();
        fx.Trigger("ActionEnCfg");
        QTRY_VERIFY_WITH_TIMEOUT(fx.Log().contains("Enter config mode Failure!   T_T "), 6000);
        QVERIFY2(clock.elapsed() >= 3900, qPrintable(QString::number(clock.elapsed())));
        // A late "+OK" finds nothing waiting for it.
        emit fx.Transport()->NamedSignal(TUartTrx::SignalGotA);
        // The simulator gives no handshake, so both signals are emitted by hand. A handshake still
        // pending after its time-out could be completed by them and would log a success.
        emit fx.Transport()->NamedSignal(TUartTrx::SignalGotOk);
        QVERIFY(!fx.Log().contains("Succeed"));
    }

    // Each answer has its own wait: a module taking 1.9 s for each still gets in, 4 s after the click.
    void handshakeOfAModuleSlowAtEachStepSucceeds()
    {
        openWindow({"--late-ms", "1900"});
        fx.Trigger("ActionEnCfg");
        QTRY_VERIFY_WITH_TIMEOUT(fx.Log().contains("Enter config mode Succeed   (^_^) "), 8000);
        QVERIFY(!fx.Log().contains("Failure"));
    }

    void rejectedSetDropsTheRestOfTheQueue()
    {
        openWindow();
        enterConfigMode();
        queryAll();
        fx.Child<QLineEdit>("cxtxtdtCH")->setText("200"); // out of the module's range
        fx.Child<QPushButton>("btnSet")->click();
        QTRY_VERIFY_WITH_TIMEOUT(fx.Log().contains("Set fail--[CH]"), 10000);
        QTRY_VERIFY(fx.Log().contains("One-key set stopped. Written: WMODE, "));
        QVERIFY2(fx.Log().contains(
                     ", UART, SPD. Not written: CH, FEC, PWR, ADDR. The module was not restarted: it is "
                     "left in config mode, and the written values take effect only when it restarts."),
                 qPrintable(fx.Log()));
        QTest::qWait(1000);
        QVERIFY(!fx.Log().contains("[FEC]") || fx.Log().indexOf("Set success--[FEC]") < 0);
        QVERIFY(!fx.Log().contains("--[Z]"));
        QCOMPARE(fx.Transport()->GetCurrentDev()->Queue().size(), size_t(0));
    }

    void silentWordTimesOut()
    {
        // PWR is read last, so by its time-out the other words are through. The FEC line shows
        // that one silent word does not spoil the ones before it.
        openWindow({"--silent", "PWR"});
        enterConfigMode();
        fx.Trigger("ActionUartQuery");
        QTRY_VERIFY_WITH_TIMEOUT(fx.Log().contains("Request Timed Out--[PWR]"), 10000);
        QVERIFY(fx.Log().contains("Query success--[FEC]"));
    }

    void queryWhileBusyOnlyAsksToWait()
    {
        // With WMODE unanswered the first query is still under way when the second trigger comes.
        // The queue then holds the eleven words listed in readsAndWritesEveryParameter() plus PWR;
        // a second round would make it 24.
        openWindow({"--silent", "WMODE"});
        fx.Trigger("ActionUartQuery");
        fx.Trigger("ActionUartQuery");
        QVERIFY(fx.Log().contains("Please wait a moment !"));
        QCOMPARE(fx.Transport()->GetCurrentDev()->Queue().size(), size_t(12)); // queued once, not twice
    }

    // The module answers the first command within the pause after its send: the second command,
    // clicked meanwhile, leaves once that pause has passed, not when the first's time-out would end.
    void secondCommandLeavesAfterTheFirstsAnswerAndPause()
    {
        openWindow();
        enterConfigMode();
        fx.Transport()->SetQueueParams(1000, 3);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(fx.Child<QPushButton>("ButtonID"), Qt::LeftButton);
        QTest::mouseClick(fx.Child<QPushButton>("ButtonVer"), Qt::LeftButton);
        QVERIFY(fx.Log().contains("AT+NID"));
        QVERIFY(!fx.Log().contains("AT+VER"));
        QTRY_VERIFY_WITH_TIMEOUT(fx.Log().contains("AT+VER"), 5000);
        QCOMPARE_GE(clock.elapsed(), TUartTrx::PostSendWaitMs - 5);
        QVERIFY2(fx.Log().indexOf("+NID:") < fx.Log().indexOf("AT+VER"), qPrintable(fx.Log()));
    }

    void freeSendAddsTheLineEndOnlyToAtText()
    {
        openWindow({"--echo"});
        enterConfigMode();
        auto* send = fx.Child<QPlainTextEdit>("cxRichEditSend");
        // The shortcut depends on where the focus is, so it is set before the key press. The text
        // carries no line end of its own.
        send->setFocus();
        send->setPlainText("at+ver");
        QTest::keyClick(send, Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(fx.Log().contains("+VER:"), 3000); // the module took it as a whole line

        // Ctrl+Enter pressed elsewhere in the window sends nothing.
        const int before = fx.Log().count("Tx ->");
        auto* channel = fx.Child<QLineEdit>("cxtxtdtCH");
        channel->setFocus();
        QTest::keyClick(channel, Qt::Key_Return, Qt::ControlModifier);
        // That something is not sent cannot be polled for; the test gives it 300 ms to happen and
        // then compares the counts.
        QTest::qWait(300);
        QCOMPARE(fx.Log().count("Tx ->"), before);
    }

    void factoryRestoreAnsweredNoSendsNothing()
    {
        openWindow();
        const int before = fx.Log().count("Tx ->");
        const QString question = answerQuestion(QMessageBox::No, [this] {
            QTest::mouseClick(fx.Child<QPushButton>("ButtonRecover"), Qt::LeftButton);
        });
        QCOMPARE(question, QString("Information tips: Are you sure to restore the factory setting?"));
        QTest::qWait(300);
        QCOMPARE(fx.Log().count("Tx ->"), before);
        QVERIFY(!fx.Log().contains("AT+RELD"));
    }

    // After a factory restore the panel's values no longer describe the module: shown unknown,
    // and a one-key set then sends none of them.
    void factoryRestoreForgetsThePanel()
    {
        openWindow();
        enterConfigMode();
        queryAll();
        // Makes sure the query did fill the field; otherwise the empty field checked below would
        // prove nothing.
        QVERIFY(!fx.Child<QLineEdit>("cxtxtdtCH")->text().isEmpty());
        answerQuestion(QMessageBox::Yes,
                       [this] { QTest::mouseClick(fx.Child<QPushButton>("ButtonRecover"), Qt::LeftButton); });
        QTRY_VERIFY(fx.Log().contains("AT+RELD"));
        QVERIFY(fx.Child<QLineEdit>("cxtxtdtCH")->text().isEmpty());
        // An index of -1 means that no entry is selected, the way a combo box shows an unknown
        // value. For the FEC pair it is neither button being checked.
        QCOMPARE(fx.Child<QComboBox>("cbbBaud")->currentIndex(), -1);
        QVERIFY(!fx.Child<QRadioButton>("rbFECOff")->isChecked() &&
                !fx.Child<QRadioButton>("rbFECOn")->isChecked());
    }

    // A word that failed in this read shows unknown, not what an earlier module answered; the
    // one-key set leaves it out.
    void failedWordShowsUnknownAndIsNotWritten()
    {
        openWindow({"--silent", "PWR"});
        fx.Child<QLineEdit>("cxtxtdtPWR")->setText("17"); // as an earlier module left it
        enterConfigMode();
        fx.Trigger("ActionUartQuery");
        QTRY_VERIFY_WITH_TIMEOUT(fx.Log().contains("Request Timed Out--[PWR]"), 10000);
        QCOMPARE(fx.Child<QLineEdit>("cxtxtdtPWR")->text(), QString());
        QVERIFY(!fx.Child<QLineEdit>("cxtxtdtCH")->text().isEmpty());
        QTest::mouseClick(fx.Child<QPushButton>("btnSet"), Qt::LeftButton);
        // Reaching Z shows that leaving PWR out does not stop the set: the other words are written
        // and the module is restarted.
        QTRY_VERIFY_WITH_TIMEOUT(fx.Log().contains("Set success--[Z]"), 10000);
        QVERIFY(fx.Log().contains("Set success--[CH]"));
        // The equals sign limits the search to writing the word, as the log also holds traces of
        // the attempt to read it.
        QVERIFY(!fx.Log().contains("AT+PWR="));
    }

    // A mouse click on the send button sends the send box's text wherever the focus was.
    void sendButtonClickSendsWhateverHeldTheFocus()
    {
        openWindow({"--echo"});
        enterConfigMode();
        auto* send = fx.Child<QPlainTextEdit>("cxRichEditSend");
        // A text edit takes mouse events on its viewport, so the click goes there and not to the
        // widget itself.
        QTest::mouseClick(send->viewport(), Qt::LeftButton);
        QTest::keyClicks(send, "at+ver");
        QTest::mouseClick(fx.Child<QLineEdit>("cxtxtdtCH"), Qt::LeftButton); // the focus goes elsewhere
        QTest::mouseClick(fx.Child<QWidget>("cxButton9"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(fx.Log().contains("+VER:"), 3000);
    }

    void statusBarTellsPortSettingsConfigModeAndOutcome()
    {
        openWindow();
        QTRY_COMPARE(fx.Child<QLabel>("StatusPort")->text(), "Port " + fx.Simulator.PortPath() + " open");
        QCOMPARE(fx.Child<QLabel>("StatusSettings")->text(), QString("115200, 8, None, 1, NFC"));
        QCOMPARE(fx.Child<QLabel>("StatusConfigMode")->text(), QString("Config mode: unknown"));
        enterConfigMode();
        QCOMPARE(fx.Child<QLabel>("StatusConfigMode")->text(), QString("Config mode: entered"));
        // The label shows the log's message without the blank at its end.
        QCOMPARE(fx.Child<QLabel>("StatusOutcome")->text(), QString("Enter config mode Succeed   (^_^)"));
        fx.Trigger("ActionEntm");
        QCOMPARE(fx.Child<QLabel>("StatusConfigMode")->text(), QString("Config mode: left"));
    }

    // The module's port goes away: the button offers to open it again, the status bar says why.
    void lostPortFlipsTheButtonBackToOpen()
    {
        openWindow();
        fx.Simulator.Stop();
        // The window has to notice the loss by itself, hence the long limit. The button is retried
        // below because it may change a moment after the log line.
        QTRY_VERIFY_WITH_TIMEOUT(fx.Log().contains("Serial port " + fx.Simulator.PortPath() + " lost"), 5000);
        auto* button = fx.Child<QToolButton>("dxBarLargeButtonUartSwitch");
        QTRY_COMPARE(button->defaultAction(), fx.Child<QAction>("ActionUartOpen"));
        QCOMPARE(fx.Child<QLabel>("StatusPort")->text(), "Port " + fx.Simulator.PortPath() + " lost");
        QVERIFY(!fx.Child<QAction>("ActionEnCfg")->isEnabled());
    }

    void closingThePortSwitchesTheButton()
    {
        openWindow();
        auto* button = fx.Child<QToolButton>("dxBarLargeButtonUartSwitch");
        QCOMPARE(button->defaultAction(), fx.Child<QAction>("ActionUartClose"));
        fx.Trigger("ActionUartClose");
        QVERIFY(fx.Log().contains("Serial port " + fx.Simulator.PortPath() + " closed"));
        QCOMPARE(button->defaultAction(), fx.Child<QAction>("ActionUartOpen"));
        QVERIFY(!fx.Child<QAction>("ActionEnCfg")->isEnabled());
        QTRY_VERIFY(button->menu()->isVisible()); // the settings open for the next choice
        // An open menu is a popup that grabs the input, so it is closed before the case ends.
        button->menu()->close();
    }

    void manualUpgradeFreesThePortFirst()
    {
        openWindow();
        fx.Trigger("ActionRenova");
        QVERIFY2(fx.Log().contains("Serial port " + fx.Simulator.PortPath() + " closed"),
                 qPrintable(fx.Log()));
        QCOMPARE(fx.Child<QToolButton>("dxBarLargeButtonUartSwitch")->defaultAction(),
                 fx.Child<QAction>("ActionUartOpen"));
        // The upgrade window is a top-level window of its own, so it is looked up by object name
        // among those of the application. The pointer is checked before use, as the loop may find
        // none.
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
        fx.Trigger("ActionUartClose");
        // Closing the port has opened the settings menu. It is shut here so that the menu seen at
        // the end can only come from the failed opening.
        fx.Child<QToolButton>("dxBarLargeButtonUartSwitch")->menu()->close();
        fx.Child<QComboBox>("dxBarComboCommName")->setEditText(fx.Folder + "/no-such-port");
        fx.Trigger("ActionUartOpen");
        QVERIFY(fx.Log().contains(fx.Folder + "/no-such-port Open Failure "));
        QVERIFY2(fx.Log().contains("No such port: " + fx.Folder + "/no-such-port does not exist"),
                 qPrintable(fx.Log()));
        auto* button = fx.Child<QToolButton>("dxBarLargeButtonUartSwitch");
        QTRY_VERIFY(button->menu()->isVisible());
        QCOMPARE(button->defaultAction(), fx.Child<QAction>("ActionUartOpen"));
        button->menu()->close();
    }
};

// Supplies main() with an application object and runs the private slots as cases. The moc output
// is included below it because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestWindowSerial)
#include "tst_window_serial.moc"
