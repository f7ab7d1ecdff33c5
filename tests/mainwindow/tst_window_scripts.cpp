// The command-script panel of the real window: reaching it, saving and loading script files, and
// running the ticked rows against a simulated module on a pseudo-terminal.
#include "WindowFixture.h"
#include "uCommandFrame.h"
#include "uJobPool.h"
#include "uMainRes.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <functional>

class TestWindowScripts : public QObject
{
    Q_OBJECT

    TWindowFixture fx;
    QStringList messages; // texts of the message boxes answered so far
    QString boxAnswer;    // the object name of the button that answers a question box

    TCommandFrame* row(int k) const { return fx.Child<TCommandFrame>(qPrintable(QString("C%1").arg(k))); }
    QList<TCommandFrame*> rows() const { return fx.Window->findChildren<TCommandFrame*>(); }

    // The window on a module in config mode that echoes every line it takes.
    void openWindowOnModule()
    {
        fx.OpenOnSimulator({"--echo"});
        fx.Trigger("ActionEnCfg");
        QTRY_VERIFY_WITH_TIMEOUT(fx.Log().contains("Enter config mode Succeed"), 3000);
    }

    void showPanel()
    {
        fx.Child<QToolButton>("cxButtonImport")->click();
        QTRY_VERIFY(fx.Child<QGroupBox>("cxGroupBoxImport")->isVisible());
    }

    // Runs the action; each modal dialog it opens is answered once it shows: a file dialog with
    // the file name, a message box after its text is kept, with the button named boxAnswer when it
    // has one, else with OK.
    void answeringDialogs(const std::function<void()>& action, const QString& fileName = {})
    {
        QTimer poll;
        QPointer<QWidget> answered;
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                if (fileName.isEmpty()) {
                    files->reject();
                } else {
                    // Typed into the name box, as a user does; selectFile() leaves a focused box alone.
                    FindControl<QLineEdit>(files, "fileNameEdit")->setText(fileName);
                    static_cast<QDialog*>(files)->accept();
                }
            } else if (auto* box = qobject_cast<QMessageBox*>(modal); box && box != answered) {
                answered = box;
                messages << box->text();
                auto* named = boxAnswer.isEmpty() ? nullptr : box->findChild<QAbstractButton*>(boxAnswer);
                (named ? named : box->button(QMessageBox::Ok))->click();
            }
        });
        poll.start(50);
        action();
    }

    void click(const char* button)
    {
        answeringDialogs([this, button] { fx.Child<QPushButton>(button)->click(); });
    }

    // Presses Run and notes when each text first shows in the log after that. A timer looks, so
    // it also looks while a row waits its delay in an event loop of its own.
    void runWatching(const QStringList& texts)
    {
        seen.clear();
        clock.start();
        logWatch = std::make_unique<QTimer>();
        connect(logWatch.get(), &QTimer::timeout, this, [this, texts] {
            const QString text = fx.Log();
            for (const QString& wanted : texts)
                if (!seen.contains(wanted) && text.contains(wanted))
                    seen[wanted] = clock.elapsed();
        });
        logWatch->start(5);
        click("cxButtonRun");
    }

    QElapsedTimer clock;
    QHash<QString, qint64> seen;
    std::unique_ptr<QTimer> logWatch;

private slots:
    void init()
    {
        boxAnswer.clear();
        fx.Prepare();
        messages.clear();
    }
    void cleanup()
    {
        logWatch.reset();
        fx.Release();
    }

    void entryButtonShowsAndHidesTheKeptRows()
    {
        fx.Open();
        auto* entry = fx.Child<QToolButton>("cxButtonImport");
        QVERIFY(entry->isVisible());
        QCOMPARE(entry->text(), fx.Child<QAction>("ActionImport")->text());
        // Nothing to clear before the rows exist.
        click("cxButtonClearall");
        QCOMPARE(messages, QStringList{"Item not found"});

        showPanel();
        QVERIFY(!fx.Child<QWidget>("dxBarLargeButtonImport")->isVisible());
        QVERIFY(entry->isChecked());
        QCOMPARE(fx.Child<QGroupBox>("cxGroupBoxParams")->title(), GetResString(resParamArea));
        QCOMPARE(rows().size(), 24);
        for (int k = 0; k < 24; ++k) {
            QCOMPARE(row(k)->Tag(), k);
            QCOMPARE(row(k)->findChild<QCheckBox*>("cxCheckBoxChoose")->text(), QString::number(k + 1));
            QCOMPARE(row(k)->findChild<QPushButton*>("cxButtonNo")->text(), QString::number(k + 1));
        }
        // The rows lie one below the other, in order.
        QTRY_VERIFY(row(23)->y() > row(22)->y() && row(1)->y() > row(0)->y());
        // The heading ticks stand over their columns.
        const auto leftOf = [this](const QWidget* control) {
            return control->mapTo(fx.Window.get(), QPoint(0, 0)).x();
        };
        for (const auto& [heading, column] : {std::pair{"cxCheckBoxEnterAll", "cxCheckBoxEnter"},
                                              std::pair{"cxCheckBoxChooseAll", "cxCheckBoxChoose"}})
            QTRY_COMPARE(leftOf(fx.Child<QCheckBox>(heading)), leftOf(row(0)->findChild<QCheckBox*>(column)));

        // The heading boxes tick every row at once.
        fx.Child<QCheckBox>("cxCheckBoxChooseAll")->click();
        fx.Child<QCheckBox>("cxCheckBoxEnterAll")->click();
        for (TCommandFrame* frame : rows())
            QVERIFY(frame->Row().Choose && frame->Row().Enter && !frame->Row().Hex);

        // Hiding the panel keeps the rows and what they hold while the window lives.
        row(3)->SetRow({true, "AT+VER", false, true, "100"});
        entry->click();
        QVERIFY(!fx.Child<QGroupBox>("cxGroupBoxImport")->isVisible());
        QVERIFY(!entry->isChecked());
        QCOMPARE(rows().size(), 24);
        showPanel();
        QCOMPARE(rows().size(), 24);
        QVERIFY(row(3)->Row() == (TCommandRow{true, "AT+VER", false, true, "100"}));
        QVERIFY(row(0)->Row().Choose && row(0)->Row().Enter);
    }

    // A second save to the same file asks: appending gives 48 lines, which load as 48 rows;
    // replacing gives the 24 rows back exactly, a command with blanks and a "|" included.
    void savingAgainAsksToReplaceOrAppend()
    {
        fx.Open();
        showPanel();
        QVector<TCommandRow> typed;
        for (int k = 0; k < 24; ++k)
            typed << TCommandRow{k % 2 == 0, QString("AT+W%1").arg(k), k % 3 == 0, true,
                                 QString::number(k * 10)};
        typed[5].Command = "AT+KEY=ab cd";
        typed[6].Command = "a|b";
        for (int k = 0; k < 24; ++k)
            row(k)->SetRow(typed[k]);

        const QString script = fx.Folder + "/script";
        const auto saveAnswering = [&](const char* answer) {
            boxAnswer = answer;
            answeringDialogs([this] { fx.Child<QPushButton>("cxButtonSaveas")->click(); }, script);
        };
        const auto fileLines = [&] {
            QFile file(script + ".ini"); // the default extension is added
            return file.open(QIODevice::ReadOnly) ? file.readAll().split('\n') : QList<QByteArray>();
        };
        const auto loadBack = [&] {
            click("cxButtonClearall");
            fx.Child<QComboBox>("cxComboBoxImport")->setEditText(script + ".ini");
            messages.clear();
            answeringDialogs([this] { fx.Child<QAction>("ActionLoadFile")->trigger(); });
            for (int k = 0; k < rows().size(); ++k)
                QVERIFY2(row(k)->Row() == typed[k % 24], qPrintable(QString::number(k)));
        };

        saveAnswering("");
        QVERIFY(messages.isEmpty()); // a new file asks nothing
        saveAnswering("ScriptAppend");
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains("script.ini"), qPrintable(messages[0]));
        QList<QByteArray> lines = fileLines();
        QCOMPARE(lines.size(), 49); // 48 lines, each ended by CR LF
        QCOMPARE(lines[5], QByteArray("false|AT+KEY=ab cd|false|true|50\r"));
        QCOMPARE(lines[24], lines[0]);
        loadBack();
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
        QCOMPARE(rows().size(), 48);
        QTRY_VERIFY(row(47)->y() > row(46)->y());
        fx.Window->grab().save(fx.Folder + "/48-rows.png");

        saveAnswering("ScriptReplace"); // all 48 rows
        QCOMPARE(fileLines().size(), 49);
        typed.resize(24);
        loadBack();
        QVERIFY(messages.isEmpty());
        QCOMPARE(rows().size(), 48);
    }

    void pressOnTheFileBoxLoadsTheChosenFile()
    {
        fx.Open();
        showPanel();
        const QString script = fx.Folder + "/one.ini";
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("true|AT+VER|false|true|500\r\n");
        file.close();
        row(3)->SetRow({true, "typed", false, false, ""});

        auto* box = fx.Child<QComboBox>("cxComboBoxImport");
        // A cancelled dialog keeps what the rows hold.
        answeringDialogs([box] { QTest::mouseClick(box->lineEdit(), Qt::LeftButton); });
        QCOMPARE(row(3)->Row().Command, QString("typed"));

        answeringDialogs([box] { QTest::mouseClick(box->lineEdit(), Qt::LeftButton); }, script);
        QCOMPARE(box->currentText(), script);
        QCOMPARE(row(0)->Row(), (TCommandRow{true, "AT+VER", false, true, "500"}));
        QCOMPARE(row(3)->Row(), TCommandRow{});
        QVERIFY(messages.isEmpty());
    }

    void hexAndLineEndRowsReachTheModule()
    {
        openWindowOnModule();
        showPanel();
        row(0)->SetRow({true, "AT", true, true, ""});
        row(1)->SetRow({true, "AT+VER", false, true, ""});
        row(2)->SetRow({false, "AT+NID", false, true, ""});
        click("cxButtonRun");
        QTRY_VERIFY_WITH_TIMEOUT(fx.Log().contains("+VER:"), 3000);
        // The module took "4154" as a line of its own and knew no such command.
        QVERIFY2(fx.Log().contains("4154\r\n\r\nERR:-1") || fx.Log().contains("4154\n\nERR:-1"),
                 qPrintable(fx.Log()));
        QTest::qWait(300);
        QVERIFY(!fx.Log().contains("+NID:"));
    }

    void rowThreeWaitsItsDelayBeforeRowSeven()
    {
        openWindowOnModule();
        showPanel();
        row(2)->SetRow({true, "AT+VER", false, true, "1000"});
        row(6)->SetRow({true, "AT+NID", false, true, ""});
        QSignalSpy finished(fx.Window->findChild<TJobGroup*>(), &TJobGroup::Finished);
        runWatching({"AT+VER", "AT+NID", "+VER:", "+NID:"});
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 4000);
        const qint64 ended = clock.elapsed();
        QVERIFY2(seen.contains("+VER:") && seen.contains("+NID:"), qPrintable(fx.Log()));
        const qint64 gap = seen["+NID:"] - seen["+VER:"];
        QVERIFY2(gap >= 1000 && gap < 1600, qPrintable(QString::number(gap)));
        // Each serial send pauses 200 ms for the module; the row's delay comes on top.
        const qint64 sendGap = seen["AT+NID"] - seen["AT+VER"];
        QVERIFY2(sendGap >= 1200 - 10, qPrintable(QString::number(sendGap)));
        QVERIFY2(ended - seen["+NID:"] < 600, "the last row has no delay to wait");
    }

    void stopDuringADelaySendsNoLaterRow()
    {
        openWindowOnModule();
        showPanel();
        row(0)->SetRow({true, "AT+VER", false, true, "1000"});
        row(1)->SetRow({true, "AT+NID", false, true, ""});
        // Stop comes while row 1 waits: sent at once, then 200 ms for the module and 1000 ms delay.
        QTimer::singleShot(700, this, [this] { click("cxButtonStop"); });
        runWatching({"+VER:"});
        QTest::qWait(2000);
        QVERIFY2(seen.contains("+VER:"), qPrintable(fx.Log()));
        QVERIFY2(!fx.Log().contains("AT+NID"), qPrintable(fx.Log()));
    }

    void nonNumericDelaySendsNoRow()
    {
        openWindowOnModule();
        showPanel();
        row(0)->SetRow({true, "AT+VER", false, true, ""});
        row(1)->SetRow({true, "AT+NID", false, true, "abc"});
        const int sent = fx.Log().count("Tx ->");
        click("cxButtonRun");
        QCOMPARE(messages, QStringList{"'abc' is not a valid integer value"});
        QTest::qWait(500);
        QCOMPARE(fx.Log().count("Tx ->"), sent);
    }
};

QTEST_MAIN(TestWindowScripts)
#include "tst_window_scripts.moc"
