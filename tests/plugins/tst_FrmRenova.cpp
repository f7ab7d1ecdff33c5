#include "PtyFarEnd.h"
#include "uFrmRenova.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <csignal>

namespace {

struct LoaderRun
{
    qint64 pid = 0;
    QString cwd;
    QStringList args;
};

} // namespace

// The window runs the stand-in loader for real. Each test gets a program folder of its own with
// the stand-in as LoraRenova/STMFlashLoader, a script for it, a firmware file and a serial line.
class TestFrmRenova : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void createdWithHelpLinesAndNotStarted();
    void commandReachesTheLoaderUnsplit();
    void verdicts_data();
    void verdicts();
    void loaderThatCannotOpenThePortGetsAnEmptyLine();
    void silenceLimitEndsTheLoader();
    void secondPressStopsTheRunningLoader();
    void closingStopsTheLoader();
    void pressDuringThePortsSettlingStartsNoSecondRun();
    void closingWhileThePortSettlesStartsNothing();
    void portThatCannotBeOpened();
    void missingFirmwareFile();
    void loaderThatCannotRun_data();
    void loaderThatCannotRun();

private:
    // Replaces the current window with a new one; init() calls it with the default limit, and a
    // test may call it again with its own.
    void MakeForm(int AiSilenceLimitS = TfrmRenova::DefaultSilenceLimitS);
    void WriteScript(const QString& AsScript);
    void Press();
    QList<LoaderRun> Runs() const;
    // Widgets are looked up by object name, so these strings must match the names the form gives
    // them.
    QString Log() const { return form->findChild<QPlainTextEdit*>("cxRichEditLog")->toPlainText(); }
    QComboBox* Combo(const char* AsName) const { return form->findChild<QComboBox*>(AsName); }
    QLineEdit* Edit(const char* AsName) const { return form->findChild<QLineEdit*>(AsName); }

    // Both folder paths end with a slash, so file names are appended directly.
    QString appDir;
    QString loaderDir;
    QString firmware;
    std::unique_ptr<PtyFarEnd> line;
    std::unique_ptr<TfrmRenova> form;
    // The ends of loader runs the form told: "port|file|ok" or "port|file|failed|why".
    QStringList ends;
};

// Qt Test calls this before every test function and again for every data row, so no row sees the
// files or windows of another.
void TestFrmRenova::init()
{
    // Static because it has to count across calls: the folders become app1/, app2/ and so on, and
    // a run record from an earlier test cannot be mistaken for a new one.
    static int counter = 0;
    appDir = QDir::current().absoluteFilePath(QStringLiteral("app%1/").arg(++counter));
    loaderDir = appDir + QStringLiteral("LoraRenova/");
    QVERIFY(QDir().mkpath(loaderDir));
    QVERIFY(QFile::link(QStringLiteral(FAKE_LOADER), loaderDir + QStringLiteral("STMFlashLoader")));
    QVERIFY(QDir().mkpath(appDir + QStringLiteral("fw dir")));
    // The blanks and quotes would show at once if the path were split or quoted on its way to the
    // loader.
    firmware = appDir + QStringLiteral("fw dir/app \"v2\".hex");
    QFile file(firmware);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(":00000001FF\n");
    line = std::make_unique<PtyFarEnd>();
    QVERIFY(line->IsOpen());
    MakeForm();
}

void TestFrmRenova::cleanup()
{
    // The window goes before the serial line whose path it holds.
    form.reset();
    line.reset();
}

void TestFrmRenova::MakeForm(int AiSilenceLimitS)
{
    // The assignment destroys the previous window, so clearing the list afterwards also drops
    // whatever that one reported.
    form = std::make_unique<TfrmRenova>(appDir, AiSilenceLimitS);
    ends.clear();
    form->OnEnded = [this](const QString& AsPort, const QString& AsFile, bool ASucceeded,
                           const QString& AsError) {
        // A success gives three fields and a failure four, the last being the reason.
        ends << QStringList{AsPort, AsFile, ASucceeded ? "ok" : "failed|" + AsError}.join('|');
    };
    // The model the bundled loader flashes; the others are refused before the loader starts.
    Combo("cxComboBoxChip")->setEditText(QStringLiteral("Tovi"));
    // The path of a pseudo-terminal need not be in the list, so it is typed into the box instead
    // of being selected.
    Combo("cxComboBoxComNo")->setEditText(line->SlavePath());
    Edit("cxButtonEditFile")->setText(firmware);
}

// Replaces any earlier script. A failing QVERIFY marks the test as failed but returns only from
// this helper.
void TestFrmRenova::WriteScript(const QString& AsScript)
{
    QFile script(loaderDir + QStringLiteral("fake-loader-script.txt"));
    QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    script.write(AsScript.toUtf8());
}

// Sends a real click, so a disabled button ignores it; the settling test relies on that.
void TestFrmRenova::Press()
{
    QTest::mouseClick(form->findChild<QPushButton*>("cxButtonStartUp"), Qt::LeftButton);
}

// Reads the record afresh at each call, so it can be polled. No file means no run yet, and the
// list is empty.
QList<LoaderRun> TestFrmRenova::Runs() const
{
    QList<LoaderRun> runs;
    QFile file(loaderDir + QStringLiteral("fake-loader-runs.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return runs;
    // A "run " entry opens a new element and the "cwd " and "arg " entries after it belong to that
    // element, so the order in the file matters. The tag is four characters long; mid(4) keeps the
    // rest whole, blanks included.
    for (const QString& entry : QString::fromUtf8(file.readAll()).split('\n')) {
        if (entry.startsWith("run "))
            runs.append(LoaderRun{entry.mid(4).toLongLong(), {}, {}});
        else if (entry.startsWith("cwd "))
            runs.last().cwd = entry.mid(4);
        else if (entry.startsWith("arg "))
            runs.last().args.append(entry.mid(4));
    }
    return runs;
}

void TestFrmRenova::createdWithHelpLinesAndNotStarted()
{
    const QStringList help = {"【升级步骤】",
                              "1、按住[升级键], 给模块上电",
                              "2、选串口号,产品型号,固件",
                              "3、点升级按钮,等待完成",
                              "[Update Steps]",
                              "1.Please push [Reload] and repower",
                              "2.Select serial port ,product model and FW path",
                              "3.Push [Start Update] button"};
    QCOMPARE(Log().split('\n'), help);
    QCOMPARE(form->StatusText(), QStringLiteral("Not Start"));
    // The fixture picks the model the bundled loader flashes; a new window starts with its default.
    const TfrmRenova fresh(appDir);
    QCOMPARE(fresh.findChild<QComboBox*>("cxComboBoxChip")->currentText(), QStringLiteral("Mirra"));
    // The fixture leaves this box alone, so its text is the default of the form.
    QCOMPARE(Edit("cxTextEditRunFrom")->text(), QStringLiteral("8000"));
}

void TestFrmRenova::commandReachesTheLoaderUnsplit()
{
    WriteScript("line Your code is running... OK\n");
    Combo("cxComboBoxChip")->setEditText("Tovi");
    Press();
    // This wait needs IsLoaderRunning() to hold from the press on, even while the port settles;
    // otherwise it would end at once and no run would be found.
    QTRY_VERIFY_WITH_TIMEOUT(!form->IsLoaderRunning(), 5000);
    const QList<LoaderRun> runs = Runs();
    QCOMPARE(runs.size(), 1);
    // The path is a single element with its blank and quotes, and the "8000" from the box arrives
    // with 0x in front.
    const QStringList expected = {"-c",
                                  "--pn",
                                  line->SlavePath(),
                                  "--br",
                                  "115200",
                                  "--db",
                                  "8",
                                  "--pr",
                                  "EVEN",
                                  "--sb",
                                  "1",
                                  "--ec",
                                  "OFF",
                                  "--to",
                                  "3000",
                                  "-i",
                                  "STM32L0_x3_x2_x1_64K",
                                  "-d",
                                  "--fn",
                                  firmware,
                                  "--v",
                                  "-r",
                                  "--a",
                                  "0x8000"};
    QCOMPARE(runs[0].args, expected);
    // Compared as directories, so a trailing slash makes no difference. The loader runs in the
    // program folder, not in its own.
    QCOMPARE(QDir(runs[0].cwd), QDir(appDir));
}

void TestFrmRenova::verdicts_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("log");

    const QString noResult = "The flash loader ended without reporting a result";
    // A recognised line is logged with its translation in front, while plain progress such as
    // "Erasing" does not appear. The blank at the end of the status is part of the expected text.
    QTest::newRow("success line") << "line Erasing\nline Your code is running... OK\n"
                                  << "Update success "
                                  << QStringList{QString::fromUtf8("升级成功 "),
                                                 "Your code is running... OK"};
    // The line matches two known messages, and each match logs its own translation followed by the
    // line, which makes four log lines.
    QTest::newRow("one line, two rows")
        << "line file does not exist: bad parameter\n"
        << "Update failure"
        << QStringList{QString::fromUtf8("固件文件不存在 "), "file does not exist: bad parameter",
                       QString::fromUtf8("软件传参错误 "), "file does not exist: bad parameter"};
    // The text would mean success, but without a line end it does not count, so the run ends
    // without a result.
    QTest::newRow("partial line is not examined") << "partial Your code is running...\nsleep 300\n"
                                                  << "Update failure" << QStringList{noResult};
    QTest::newRow("ending without a verdict fails") << "line Erasing\nexit 1\n"
                                                    << "Update failure" << QStringList{noResult};
    // The request to reset must outlast the exit code: the later end of the process may not turn
    // the status into "Update failure".
    QTest::newRow("reset request stays")
        << "line Please, reset your device then restart upgrade\nexit 1\n"
        << "Please reboot and try again"
        << QStringList{QString::fromUtf8("请重新给模块上电，并重新点击[开始升级] "),
                       "Please, reset your device then restart upgrade"};
}

void TestFrmRenova::verdicts()
{
    QFETCH(QString, script);
    QFETCH(QString, status);
    QFETCH(QStringList, log);
    WriteScript(script);
    Press();
    // Checked before the event loop runs again, so the press itself has to set this status.
    QCOMPARE(form->StatusText(), QStringLiteral("Please wait patiently..."));
    // The end names what the loader was given, whatever the boxes show meanwhile.
    Edit("cxButtonEditFile")->setText("other.hex");
    QTRY_VERIFY_WITH_TIMEOUT(!form->IsLoaderRunning(), 5000);
    QCOMPARE(form->StatusText(), status);
    QCOMPARE(Log().split('\n'), log);
    // Told once per run, for the program's record of the upgrade.
    const QString verdict = status == QLatin1String("Update success ") ? "ok" : "failed|" + status;
    // The whole list is compared, so a second report already present would fail the test. In a
    // failure the reason is the status text, as in "failed|Update failure".
    QTRY_COMPARE(ends, QStringList{line->SlavePath() + "|" + firmware + "|" + verdict});
}

void TestFrmRenova::loaderThatCannotOpenThePortGetsAnEmptyLine()
{
    WriteScript("line Cannot open the com port, the port may be used by another application\nreadline\n");
    Press();
    QTRY_VERIFY_WITH_TIMEOUT(!form->IsLoaderRunning(), 5000);
    QCOMPARE(form->StatusText(), QStringLiteral("Port Is Occupied"));
    QFile input(loaderDir + QStringLiteral("fake-loader-input.txt"));
    QVERIFY(input.open(QIODevice::ReadOnly));
    // The brackets enclose what was read; an empty pair shows that a line came and had nothing in
    // it.
    QCOMPARE(input.readAll(), QByteArray("[]\n"));
}

void TestFrmRenova::silenceLimitEndsTheLoader()
{
    MakeForm(1);
    // The sleep outlasts all waits below, so only the limit of one second can end this run in
    // time.
    WriteScript("line Erasing\nsleep 20000\n");
    Press();
    QTRY_VERIFY_WITH_TIMEOUT(form->IsLoaderRunning(), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(!form->IsLoaderRunning(), 5000);
    // The log names the limit that was hit; the check after it makes sure that the limit on the
    // whole run was not the one.
    QVERIFY2(Log().contains("MaxTimeAfterLastOutput: 1   SinceLastOutput: 1"), qPrintable(Log()));
    QVERIFY(!Log().contains("MaxTimeAfterBeginning"));
    QCOMPARE(form->StatusText(), QStringLiteral("Update failure"));
}

void TestFrmRenova::secondPressStopsTheRunningLoader()
{
    WriteScript("line Erasing\nsleep 20000\n");
    Press();
    // Waits for the record of the run, because the first process id is needed and the button is
    // off while the port settles.
    QTRY_COMPARE_WITH_TIMEOUT(Runs().size(), 1, 5000);
    QVERIFY(form->IsLoaderRunning());
    const qint64 first = Runs()[0].pid;

    const QString second = appDir + QStringLiteral("fw dir/second.hex");
    QVERIFY(QFile::copy(firmware, second));
    Edit("cxButtonEditFile")->setText(second);
    Press();
    // Signal 0 sends nothing and only asks whether the process exists. A process that has ended
    // but was not yet waited for still counts as existing, so ESRCH means it is completely gone.
    // There is no wait before this check: the press must have finished the old loader before it
    // returns.
    QVERIFY(::kill(pid_t(first), 0) == -1 && errno == ESRCH);
    QTRY_COMPARE_WITH_TIMEOUT(Runs().size(), 2, 5000);
    QVERIFY(form->IsLoaderRunning());
    QVERIFY(Runs()[1].args.contains(second));
    QCOMPARE(form->StatusText(), QStringLiteral("Please wait patiently..."));
    // The log belongs to the new run alone.
    QVERIFY2(Log().isEmpty(), qPrintable(Log()));
}

void TestFrmRenova::closingStopsTheLoader()
{
    WriteScript("sleep 20000\n");
    form->show();
    Press();
    QTRY_COMPARE_WITH_TIMEOUT(Runs().size(), 1, 5000);
    form->close();
    // Again without a wait, so close() itself has to stop the loader and collect it.
    QVERIFY(!form->IsLoaderRunning());
    QVERIFY(::kill(pid_t(Runs()[0].pid), 0) == -1 && errno == ESRCH);
}

// The tested port settles on a timer before the loader starts: a press meanwhile finds the button
// off, so one run starts, with what the boxes held at the first press.
void TestFrmRenova::pressDuringThePortsSettlingStartsNoSecondRun()
{
    WriteScript("line Erasing\nsleep 20000\n");
    auto* button = form->findChild<QPushButton*>("cxButtonStartUp");
    bool pressedInPress = false;
    bool inPress = false;
    // The timer can fire only where events are processed. If the first press ran an event loop of
    // its own, this second press would come inside it and pressedInPress would become true.
    QTimer::singleShot(20, this, [&] {
        pressedInPress = inPress;
        Press();
    });
    inPress = true;
    Press();
    inPress = false;
    QVERIFY(!button->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(Runs().size(), 1, 5000);
    QVERIFY(!pressedInPress);
    // The button comes back while the loader is running, since a press then means stop and start
    // again.
    QTRY_VERIFY(button->isEnabled());
    // Gives a wrongly started second run time to show up in the record.
    QTest::qWait(300);
    QCOMPARE(Runs().size(), 1);
    QVERIFY(form->IsLoaderRunning());
}

void TestFrmRenova::closingWhileThePortSettlesStartsNothing()
{
    WriteScript("line Your code is running... OK\n");
    form->show();
    // Closes the window 20 ms after the press, while the port is still settling. With the form as
    // context, the timer cannot fire on a destroyed window.
    QTimer::singleShot(20, form.get(), &QWidget::close);
    Press();
    // Long enough for a start that was not cancelled to leave its record.
    QTest::qWait(400);
    QVERIFY(!form->IsLoaderRunning());
    QVERIFY(Runs().isEmpty());
    QVERIFY(form->findChild<QPushButton*>("cxButtonStartUp")->isEnabled());
}

void TestFrmRenova::portThatCannotBeOpened()
{
    // The script would report success, so a loader started by mistake could not go unnoticed.
    WriteScript("line Your code is running... OK\n");
    Combo("cxComboBoxComNo")->setEditText(appDir + "no-such-tty");
    Press();
    QCOMPARE(form->StatusText(), QStringLiteral("Port Is Occupied"));
    QVERIFY(!Log().isEmpty());
    QVERIFY(!form->IsLoaderRunning());
    QVERIFY(Runs().isEmpty());
}

void TestFrmRenova::missingFirmwareFile()
{
    WriteScript("line Your code is running... OK\n");
    // An empty box, a file that does not exist and a folder are all refused alike; the folder
    // shows that it is not enough for the path to exist.
    for (const QString& file : {QString(), appDir + "missing.hex", appDir}) {
        Edit("cxButtonEditFile")->setText(file);
        Press();
        // The text is the same after each press, so the log is replaced and does not grow.
        QCOMPARE(Log(), QStringLiteral("固件文件不存在\nFile does not exist"));
        QCOMPARE(form->StatusText(), QStringLiteral("Not Start"));
    }
    QVERIFY(Runs().isEmpty());
}

void TestFrmRenova::loaderThatCannotRun_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << false << "Flash loader not found: ";
    QTest::newRow("not executable") << true << "Flash loader could not be started: ";
}

void TestFrmRenova::loaderThatCannotRun()
{
    QFETCH(bool, present);
    QFETCH(QString, message);
    const QString program = loaderDir + QStringLiteral("STMFlashLoader");
    QVERIFY(QFile::remove(program));
    if (present) {
        // A newly created file has no execute permission, so the program is found but cannot be
        // started.
        QFile plain(program);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("not a program");
    }
    Press();
    // A program that cannot run is found once the port has settled.
    QTRY_COMPARE(form->StatusText(), QStringLiteral("Update failure"));
    QVERIFY(!form->IsLoaderRunning());
    // Only the beginning is compared, as the rest of the message depends on the folder and the
    // system.
    QVERIFY2(Log().startsWith(message), qPrintable(Log()));
    // No module was touched: nothing to record.
    QVERIFY(ends.isEmpty());
}

// Creates the full application object that the widgets, timers and mouse clicks need.
QTEST_MAIN(TestFrmRenova)
#include "tst_FrmRenova.moc"
