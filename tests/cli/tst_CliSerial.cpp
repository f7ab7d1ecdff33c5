// The tarvo program against simulated modules on pseudo-terminals: read, write, at and batch, and
// what bad input gets.
#include "CliRun.h"
#include "SerialModules.h"
#include "uParamProfile.h"
#include "uRecordSchema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>

// Runs the tarvo program as a script would and checks its exit code, standard output and standard
// error, along with the state the simulated modules end up in. init() gives each case an empty
// folder, simulator() starts modules in it, and cleanup() clears them again. The exit codes
// expected here are 0 for success, 1 for a refusal or a partly failed batch, 2 for bad arguments,
// 3 for a port that cannot be opened and 4 for a module that does not answer. Cases that look at
// stored records call ownStationFile() before their first run, so that they see only their own.
class TestCliSerial : public QObject
{
    Q_OBJECT

    QString folder;
    // Modules are kept in the order they were started; the batch case relies on At(i) being the
    // i-th one. Pointers got from simulator() must not be used after cleanup().
    SerialModules simulators;

    // Needs the folder that init() sets, so call it from test functions only. The result can be
    // null, which is why each case puts it through QVERIFY before using it.
    ModuleSimulator* simulator(const QStringList& AArgs = {}) { return simulators.Start(folder, AArgs); }

    // Writes an input file for one run into the folder of the case and returns its full path. The
    // path comes back even if the file could not be opened; the run that is given it then fails
    // instead.
    QString file(const QString& AName, const QByteArray& AText) const
    {
        const QString path = folder + "/" + AName;
        // The destructor flushes and closes the file on return, so the program started next reads
        // the whole text.
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(AText);
        return path;
    }

    // Records of this case alone, until the guard goes.
    auto ownStationFile() const
    {
        // If the variable was not set, this is empty and the guard later sets it to an empty
        // value, which the XDG convention treats like an unset one.
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", folder.toUtf8());
        // The caller has to keep the guard in a named variable: a discarded one would restore the
        // variable at once, before any run. The old value is captured by copy because the local is
        // gone by then.
        return qScopeGuard([dataHome] { qputenv("XDG_DATA_HOME", dataHome); });
    }

private slots:
    void initTestCase()
    {
        // Files the table of bad input names, in the folder every run starts in.
        QDir().mkpath("input");
        for (const auto& [name, text] :
             {std::pair{"input/bad.profile", "CH=5\nPWR=30\n"},
              std::pair{"input/wide.profile", "ADDR={n+65535}\n"}, std::pair{"input/fw.bin", "TRV1image"},
              std::pair{"input/tag.bin", "TRV1"}}) {
            QFile out(name);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(text);
        }
    }

    // Qt Test calls this before each test function and, for a data-driven one, before each row.
    // currentTestFunction() leaves out the row's name, so all rows share one folder and it has to
    // be emptied here: a row that reads the first record would otherwise get the one left by the
    // row before it.
    void init()
    {
        folder = QDir::currentPath() + "/" + QTest::currentTestFunction();
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }

    // Called after each row too, and also when a failed check made the test function return early.
    void cleanup() { simulators.Clear(); }

    void readPrintsVersionNodeIdAndTheTwelveParameters()
    {
        ModuleSimulator* sim = simulator({"--fw-version", "V2.3.4", "--nid", "00C0FFEE"});
        QVERIFY(sim);
        const CliRun run = RunTarvo({"read", "--port", sim->PortPath()});
        QVERIFY2(run.code == 0, Printed(run));
        // Two lines about the module and then the twelve parameters, 14 in all. Comparing the
        // whole list fixes the order as well. CH=20, ADDR=0 and PWR=20 are the starting values
        // that the write cases below count on.
        QCOMPARE(run.OutLines(),
                 (QStringList{"VER=V2.3.4", "NID=00C0FFEE", "WMODE=TRANS", "RSNUM=3", "TMODE=0", "SLOT=1000",
                              "PMODE=RUN", "WTM=2000", "UART=115200,8,1,NONE,NFC", "SPD=5", "CH=20", "ADDR=0",
                              "FEC=OFF", "PWR=20"}));
    }

    // One run produces both the JSON and the saved profile, so the two can be held against each
    // other without the module changing in between.
    void readAsJsonAndSavedAsAProfile()
    {
        ModuleSimulator* sim = simulator();
        QVERIFY(sim);
        const QString profile = folder + "/module.profile";
        const CliRun run = RunTarvo({"read", "--port", sim->PortPath(), "--json", "--save", profile});
        QVERIFY2(run.code == 0, Printed(run));
        const QJsonObject read = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QCOMPARE(read.value("link").toString(), sim->PortPath());
        QCOMPARE(read.value("version").toString(), QStringLiteral("V1.0.2"));
        QCOMPARE(read.value("node_id").toString(), QStringLiteral("00000001"));
        const QJsonObject params = read.value("params").toObject();
        QCOMPARE(params.size(), 12);
        QCOMPARE(params.value("UART").toString(), QStringLiteral("115200,8,1,NONE,NFC"));

        TParamValues saved;
        QList<TProfileError> errors;
        QVERIFY(LoadParamProfile(profile, saved, errors));
        QCOMPARE(saved.size(), 12);
        // Both sides hold 12 entries, so walking through one of them is enough to find a word that
        // is missing or different on the other.
        for (auto it = saved.begin(); it != saved.end(); ++it)
            QCOMPARE(it.value(), params.value(it.key()).toString());
    }

    void writeChangesWhatDiffersRestartsAndConfirms()
    {
        ModuleSimulator* sim = simulator();
        QVERIFY(sim);
        const QString port = sim->PortPath();
        // Words are taken in either case and values are normalised before they are compared: 0100
        // becomes 100, and trans equals the TRANS already set. The result lines come in the order
        // in which read lists the parameters, not in the order of the arguments.
        CliRun run = RunTarvo({"write", "--port", port, "CH=9", "addr=0100", "wmode=trans"});
        QVERIFY2(run.code == 0, Printed(run));
        QCOMPARE(run.OutLines(), (QStringList{"WMODE TRANS -> TRANS unchanged", "CH 20 -> 9 confirmed",
                                              "ADDR 0 -> 100 confirmed"}));
        QVERIFY(run.err.contains("restarting"));
        QCOMPARE(sim->StateValue("CH"), QStringLiteral("9"));
        QCOMPARE(sim->StateValue("ADDR"), QStringLiteral("100"));

        // Nothing differs any more: nothing is written and the module is not restarted.
        run = RunTarvo({"write", "--port", port, "CH=9"});
        QVERIFY2(run.code == 0, Printed(run));
        QCOMPARE(run.OutLines(), QStringList{"CH 9 -> 9 unchanged"});
        QVERIFY(!run.err.contains("restarting"));

        // The value is the same as before, but --all sends it anyway. The outcome is therefore
        // confirmed instead of unchanged, and there is a restart again.
        run = RunTarvo({"write", "--port", port, "--all", "CH=9"});
        QVERIFY2(run.code == 0, Printed(run));
        QCOMPARE(run.OutLines(), QStringList{"CH 9 -> 9 confirmed"});
        QVERIFY(run.err.contains("restarting"));
    }

    void writeFromAProfileWithNewSerialSettings()
    {
        // After the restart the module answers on its new line settings; the tool follows them.
        ModuleSimulator* sim = simulator();
        QVERIFY(sim);
        // Also covers the profile syntax: the line starting with # is skipped, and even in lower
        // case is sent and reported as EVEN.
        const QString profile = file("line.profile", "# slower line\nUART=9600,8,2,even,NFC\nPWR=17\n");
        const CliRun run = RunTarvo({"write", "--port", sim->PortPath(), "--profile", profile});
        QVERIFY2(run.code == 0, Printed(run));
        QCOMPARE(run.OutLines(), (QStringList{"UART 115200,8,1,NONE,NFC -> 9600,8,2,EVEN,NFC confirmed",
                                              "PWR 20 -> 17 confirmed"}));
        QCOMPARE(sim->StateValue("UART"), QStringLiteral("9600,8,2,EVEN,NFC"));
    }

    // A module slower than the re-send interval answers the first order twice; a module that pauses
    // inside its replies sends each in two pieces. Either way every answer is charged to its own
    // order: the refused value is reported refused and the accepted one confirmed.
    void slowOrHaltingModuleIsWrittenWithEachOutcomeTrue_data()
    {
        QTest::addColumn<QStringList>("behaviour");
        QTest::newRow("answers after 1.5 s") << QStringList{"--late-ms", "1500"};
        QTest::newRow("pauses 150 ms inside each reply") << QStringList{"--split-ms", "150"};
    }

    void slowOrHaltingModuleIsWrittenWithEachOutcomeTrue()
    {
        QFETCH(QStringList, behaviour);
        // Refusing the second word is what makes a mix-up visible. If the late second OK for CH
        // were taken as the answer to PWR, PWR would be reported as confirmed although the module
        // still holds 20.
        ModuleSimulator* sim = simulator(behaviour + QStringList{"--refuse", "PWR"});
        QVERIFY(sim);
        const CliRun run = RunTarvo({"write", "--port", sim->PortPath(), "CH=9", "PWR=17"}, 120000);
        // One refused value is enough for exit code 1, but it does not hold back the others: the
        // module is still restarted and CH=9 takes effect.
        QCOMPARE(run.code, 1);
        QCOMPARE(run.OutLines().size(), 2);
        QCOMPARE(run.OutLines().first(), QStringLiteral("CH 20 -> 9 confirmed"));
        QVERIFY2(run.OutLines().last().startsWith("PWR 20 -> 17 refused (ERR"), Printed(run));
        QCOMPARE(sim->StateValue("CH"), QStringLiteral("9"));
        QCOMPARE(sim->StateValue("PWR"), QStringLiteral("20"));
    }

    // However far a failed write got, each word says what became of it, in the printed lines, the
    // JSON and the record, and the record is a write with the values wanted.
    void aFailedWriteNamesEveryWordsOutcome_data()
    {
        // The rows stop the write at three successive points: before the current values are read,
        // between two sets, and at the restart after the last set.
        QTest::addColumn<QStringList>("behaviour");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("lines");
        // The question mark stands for a current value that was never read, since without the
        // handshake no parameter can be asked for.
        QTest::newRow("no handshake") << QStringList{"--no-handshake"} << QStringList{"CH=9", "PWR=17"}
                                      << QStringList{"CH ? -> 9 not sent", "PWR ? -> 17 not sent"};
        // The sets go out in the order CH, ADDR, PWR and the first unanswered one ends the write.
        // So CH was accepted, ADDR may or may not have arrived, and PWR was not sent. Without a
        // restart none of them takes effect.
        QTest::newRow("a set unanswered")
            << QStringList{"--silent-sets", "ADDR"} << QStringList{"CH=9", "ADDR=5", "PWR=17"}
            << QStringList{"CH 20 -> 9 written, not applied (no restart)",
                           "ADDR 0 -> 5 sent, unanswered, not applied", "PWR 20 -> 17 not sent"};
        // Z is the restart order, AT+Z. The set itself was accepted, so the outcome has to differ
        // from that of a word for which no restart was tried.
        QTest::newRow("the restart unanswered")
            << QStringList{"--silent", "Z"} << QStringList{"CH=9"}
            << QStringList{"CH 20 -> 9 written, restart unanswered, not confirmed"};
    }
    void aFailedWriteNamesEveryWordsOutcome()
    {
        QFETCH(QStringList, behaviour);
        QFETCH(QStringList, values);
        QFETCH(QStringList, lines);
        const auto restore = ownStationFile();
        ModuleSimulator* sim = simulator(behaviour);
        QVERIFY(sim);
        // Little waiting and a single retry, so that a module that stays silent ends the run soon.
        // Both writes of the row use the same pacing.
        const QStringList pacing{"--timeout", "400", "--retries", "1"};
        CliRun run = RunTarvo(QStringList{"write", "--port", sim->PortPath()} + pacing + values);
        QCOMPARE(run.code, 4);
        QVERIFY2(run.OutLines() == lines, Printed(run));
        // Accepted sets only take effect with the restart. CH therefore still reads 20 in all
        // three rows, even in the last two, where the module accepted CH=9.
        QCOMPARE(sim->StateValue("CH"), QStringLiteral("20"));

        run = RunTarvo({"records", "--json"});
        // Records are listed oldest first and the folder was emptied for this row, so the first
        // entry belongs to the write above.
        const QJsonObject record = QJsonDocument::fromJson(run.out.toUtf8()).array().at(0).toObject();
        QCOMPARE(record.value("kind").toString(), QStringLiteral("config"));
        QCOMPARE(record.value("result").toString(), QStringLiteral("no answer"));
        QStringList recorded;
        for (const QJsonValue& word : record.value("words").toArray()) {
            const QJsonObject w = word.toObject();
            const QString before = w.value("before").toString();
            // Puts the record's fields together in the form of the printed lines, so that one
            // expected list checks both. An empty value in before corresponds to the printed
            // question mark.
            recorded << QStringLiteral("%1 %2 -> %3 %4")
                            .arg(w.value("word").toString(), before.isEmpty() ? "?" : before,
                                 w.value("wanted").toString(), w.value("outcome").toString());
        }
        QCOMPARE(recorded, lines);

        // The module left config mode holding what was written (the one that never heard its restart
        // was observed and taken out of it); --all writes it again.
        run = RunTarvo(QStringList{"write", "--port", sim->PortPath(), "--json", "--all"} + pacing + values);
        QCOMPARE(run.code, 4);
        const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QCOMPARE(json.value("result").toString(), QStringLiteral("no answer"));
        QVERIFY2(!json.value("error").toString().isEmpty(), Printed(run));
        QCOMPARE(json.value("written").toArray().size(), lines.size());
        // Fields 0 to 3 of a line are the word, the old value, the arrow and the new value, so
        // everything from field 4 on is the outcome: "PWR 20 -> 17 not sent" gives "not sent".
        QCOMPARE(json.value("written").toArray().last().toObject().value("result").toString(),
                 lines.last().section(' ', 4));
    }

    // A module that refuses its restart applies nothing and stays in config mode: the refusal is
    // named with the module's answer in the lines, the JSON and the record, and the module is taken
    // out of config mode.
    void aRefusedRestartIsReportedAsRefused()
    {
        const auto restore = ownStationFile();
        ModuleSimulator* sim = simulator({"--refuse", "Z"});
        QVERIFY(sim);
        // The same text is expected in the printed line, in the JSON and in the record, so the
        // three cannot drift apart unnoticed.
        const QString outcome = QStringLiteral("written, not applied (restart refused: ERR:-4)");
        CliRun run = RunTarvo({"write", "--port", sim->PortPath(), "CH=9"});
        // A refusal is an answer, so this ends with 1 and the result failed, unlike an unanswered
        // restart, which ends with 4 and the result no answer.
        QCOMPARE(run.code, 1);
        QCOMPARE(run.OutLines(), QStringList{"CH 20 -> 9 " + outcome});
        QVERIFY2(run.err.contains("the module refused the restart (AT+Z answered \"ERR:-4\")"), Printed(run));
        QVERIFY2(!run.err.contains("left in config mode"), Printed(run));
        QCOMPARE(sim->StateValue("CH"), QStringLiteral("20"));

        run = RunTarvo({"write", "--port", sim->PortPath(), "--json", "--all", "CH=9"});
        const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QCOMPARE(json.value("result").toString(), QStringLiteral("failed"));
        QVERIFY2(json.value("error").toString().contains("refused the restart"), Printed(run));
        QCOMPARE(json.value("written").toArray().at(0).toObject().value("result").toString(), outcome);

        run = RunTarvo({"records", "--json"});
        // Two writes were recorded by now; the first entry is the one made without --json.
        const QJsonObject record = QJsonDocument::fromJson(run.out.toUtf8()).array().at(0).toObject();
        QCOMPARE(record.value("result").toString(), QStringLiteral("failed"));
        QCOMPARE(record.value("words").toArray().at(0).toObject().value("outcome").toString(), outcome);

        // Out of config mode again: AT text without the handshake goes unanswered.
        run = RunTarvo({"at", "--port", sim->PortPath(), "--no-config", "--wait", "500", "AT+VER"});
        QCOMPARE(run.code, 4);
    }

    // A script reading the JSON of a read that failed finds why at the top.
    void aFailedReadTellsItsErrorInTheJson()
    {
        ModuleSimulator* deaf = simulator({"--no-handshake"});
        QVERIFY(deaf);
        // The first port opens but its module stays silent, which is exit code 4. The second does
        // not exist, which is exit code 3. The JSON has to carry a result, an error and the link
        // in both cases.
        for (const QString& port : {deaf->PortPath(), folder + "/ttyNowhere"}) {
            const CliRun run = RunTarvo({"read", "--port", port, "--json"});
            QVERIFY2(run.code == 4 || run.code == 3, Printed(run));
            const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
            QCOMPARE(json.value("result").toString(), run.code == 4 ? "no answer" : "no link");
            // The error in the JSON has to be part of the message on standard error. An empty
            // error would be contained in any text, hence the second condition.
            QVERIFY2(run.err.contains(json.value("error").toString()) &&
                         !json.value("error").toString().isEmpty(),
                     Printed(run));
            QCOMPARE(json.value("link").toString(), port);
        }
    }

    // The module took its new speed at the restart; a later run at the old one finds it there.
    void runAtTheOldSpeedAfterAUartChangeSuggestsTheNewOne()
    {
        // The case depends on --strict-baud: a run at the speed the module has left must go
        // unanswered, or there would be nothing to suggest.
        ModuleSimulator* sim = simulator({"--strict-baud"});
        QVERIFY(sim);
        CliRun run = RunTarvo({"write", "--port", sim->PortPath(), "UART=9600,8,1,NONE,NFC"});
        QVERIFY2(run.code == 0, Printed(run));

        // Without --baud this run opens the port at the speed the write started with, while the
        // module has moved to 9600. Finding it there only adds the hint; the read itself still
        // ends with 4.
        run = RunTarvo({"read", "--port", sim->PortPath()});
        QCOMPARE(run.code, 4);
        QVERIFY2(run.err.contains("the module answers at 9600 baud: run again with --baud 9600"),
                 Printed(run));
        // Found at 9600 baud in config mode, it was taken out again there before the line went back.
        run = RunTarvo(
            {"at", "--port", sim->PortPath(), "--baud", "9600", "--no-config", "--wait", "700", "AT+VER"});
        QCOMPARE(run.code, 4);
        run = RunTarvo({"read", "--port", sim->PortPath(), "--baud", "9600"});
        QVERIFY2(run.code == 0, Printed(run));
        QVERIFY(run.OutLines().contains("UART=9600,8,1,NONE,NFC"));
    }

    void aModuleThatStopsAnsweringIsNoAnswer()
    {
        // Two kinds of silence: the first module never enters config mode, the second does so and
        // then leaves only CH unanswered.
        ModuleSimulator* deaf = simulator({"--no-handshake"});
        ModuleSimulator* mute = simulator({"--silent", "CH"});
        QVERIFY(deaf && mute);
        CliRun run = RunTarvo({"read", "--port", deaf->PortPath()});
        QCOMPARE(run.code, 4);
        QCOMPARE(run.err.trimmed(),
                 QStringLiteral("tarvo read: no answer to the config-mode handshake (\"+++\")"));

        // A word that goes unanswered stops the write before anything is written.
        run = RunTarvo({"write", "--port", mute->PortPath(), "PWR=12"});
        QCOMPARE(run.code, 4);
        QVERIFY2(run.err.endsWith("tarvo write: no answer to AT+CH\n"), Printed(run));
        QCOMPARE(run.OutLines(), QStringList{"PWR ? -> 12 not sent"});
        QCOMPARE(mute->StateValue("PWR"), QStringLiteral("20"));
    }

    void eachReadAndWriteLeavesARecordThatRecordsShows()
    {
        const auto restore = ownStationFile();
        ModuleSimulator* sim = simulator({"--fw-version", "V2.3.4", "--nid", "00C0FFEE"});
        ModuleSimulator* deaf = simulator({"--no-handshake"});
        QVERIFY(sim && deaf);
        // These three runs end in ok, no answer and no link, in this order, and the records below
        // are checked by position. Changing the order here means changing the indexes there.
        QCOMPARE(RunTarvo({"write", "--port", sim->PortPath(), "CH=9"}).code, 0);
        QCOMPARE(RunTarvo({"read", "--port", deaf->PortPath()}).code, 4);
        const QString nowhere = folder + "/ttyNowhere";
        QCOMPARE(RunTarvo({"write", "--port", nowhere, "CH=5"}).code, 3);
        // Free text is no operation on a module's settings: it leaves no record.
        QCOMPARE(RunTarvo({"at", "--port", sim->PortPath(), "AT+CH"}).code, 0);

        CliRun run = RunTarvo({"records", "--json"});
        QVERIFY2(run.code == 0, Printed(run));
        const QJsonArray records = QJsonDocument::fromJson(run.out.toUtf8()).array();
        // Four runs were made and three records are expected, the at run being the one left out.
        QCOMPARE(records.size(), 3);
        const QJsonObject write = records[0].toObject();
        QCOMPARE(write.value("kind").toString(), QStringLiteral("config"));
        QCOMPARE(write.value("tool").toString(), QStringLiteral("tarvo"));
        QCOMPARE(write.value("link").toString(), sim->PortPath());
        QCOMPARE(write.value("version").toString(), QStringLiteral("V2.3.4"));
        QCOMPARE(write.value("node_id").toString(), QStringLiteral("00C0FFEE"));
        QCOMPARE(write.value("result").toString(), QStringLiteral("ok"));
        // Comparing the whole array also shows that the record names only the word that was asked
        // for, and not all twelve parameters.
        QCOMPARE(write.value("words").toArray(), (QJsonArray{QJsonObject{{"word", "CH"},
                                                                         {"before", "20"},
                                                                         {"wanted", "9"},
                                                                         {"after", "9"},
                                                                         {"outcome", "confirmed"}}}));
        QCOMPARE(write.value("before").toObject().value("CH").toString(), QStringLiteral("20"));
        QVERIFY(QDateTime::fromString(write.value("time").toString(), Qt::ISODateWithMs)
                    .secsTo(QDateTime::currentDateTimeUtc()) < 60);
        const QJsonObject read = records[1].toObject();
        QCOMPARE(read.value("kind").toString(), QStringLiteral("read"));
        QCOMPARE(read.value("result").toString(), QStringLiteral("no answer"));
        QCOMPARE(read.value("error").toString(),
                 QStringLiteral("no answer to the config-mode handshake (\"+++\")"));
        // Even a port that never opened leaves a record: it names the link and the wanted word,
        // which counts as not sent.
        const QJsonObject unreached = records[2].toObject();
        QCOMPARE(unreached.value("kind").toString(), QStringLiteral("config"));
        QCOMPARE(unreached.value("link").toString(), nowhere);
        QCOMPARE(unreached.value("result").toString(), QStringLiteral("no link"));
        QVERIFY(unreached.value("error").toString().startsWith("cannot open serial port"));
        QCOMPARE(unreached.value("words").toArray().at(0).toObject().value("outcome").toString(),
                 QStringLiteral("not sent"));

        // The filter takes in every record here that is not ok, so both no answer and no link
        // count as failed: 2 of the 3 records.
        run = RunTarvo({"records", "--result", "failed"});
        QVERIFY2(run.code == 0, Printed(run));
        QCOMPARE(run.OutLines().size(), 2);
        QVERIFY2(run.out.contains(deaf->PortPath() + "  no answer: no answer to the config-mode"),
                 Printed(run));
        // Starting from tomorrow leaves out all records made today, so the single line that
        // remains is the CSV header.
        run =
            RunTarvo({"records", "--csv", "--since", QDate::currentDate().addDays(1).toString(Qt::ISODate)});
        QVERIFY2(run.code == 0, Printed(run));
        QVERIFY(run.out.startsWith("time,station,operator,tool,"));
        QCOMPARE(run.OutLines().size(), 1);
    }

    void aStationFileOfANewerSchemaIsRefused()
    {
        const auto restore = ownStationFile();
        // Makes the program create its database first. SQLite would otherwise create an empty file
        // when it is opened below, and the UPDATE would fail for want of a table.
        QCOMPARE(RunTarvo({"records"}).code, 0);
        {
            // The inner block makes sure that the connection object and the query are gone before
            // removeDatabase(), which Qt requires; it also closes the file before the program
            // opens it again.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "newer");
            db.setDatabaseName(folder + "/velmar-tarvo-p/records.sqlite");
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec("UPDATE schema_version SET version = 99"));
        }
        QSqlDatabase::removeDatabase("newer");
        const CliRun run = RunTarvo({"records"});
        QCOMPARE(run.code, 1);
        // The known version comes from the constant, so the check keeps working when the schema
        // moves on, as long as that stays below 99.
        QVERIFY2(
            run.err.contains(QStringLiteral("has schema version 99, newer than version %1 that this program "
                                            "knows; use a newer program with it")
                                 .arg(StationSchemaVersion)),
            Printed(run));
    }

    void atSendsEachTextAndPrintsTheReply()
    {
        ModuleSimulator* sim = simulator();
        QVERIFY(sim);
        const QString port = sim->PortPath();
        // Without the handshake a module in transparent mode answers nothing.
        CliRun run = RunTarvo({"at", "--port", port, "--no-config", "--wait", "500", "AT+VER"});
        QCOMPARE(run.code, 4);
        QCOMPARE(run.err.trimmed(), QStringLiteral("no answer to \"AT+VER\""));

        // Lower-case "at" gets its line end too.
        run = RunTarvo({"at", "--port", port, "AT+VER", "at+nid"});
        QVERIFY2(run.code == 0, Printed(run));
        QCOMPARE(run.OutLines(),
                 (QStringList{"> AT+VER", "+VER:V1.0.2", "OK", "> at+nid", "+NID:00000001", "OK"}));
        // The module was left in config mode.
        run = RunTarvo({"at", "--port", port, "--no-config", "AT+ENTM"});
        QVERIFY2(run.code == 0, Printed(run));
        QCOMPARE(run.OutLines(), (QStringList{"> AT+ENTM", "OK"}));
    }

    // The silent module is put in the middle to show that a failure does not keep the ports after
    // it from being written.
    void batchProvisionsEveryPortAndReportsTheOneThatFailed()
    {
        ModuleSimulator* first = simulator();
        ModuleSimulator* deaf = simulator({"--no-handshake"});
        ModuleSimulator* third = simulator();
        QVERIFY(first && deaf && third);
        // The n in the braces is the position of the port, counted from 0, so the three addresses
        // are 100, 101 and 102. The third module gets 102 although the second failed: a failure
        // does not shift the numbers of the others.
        const QString profile = file("line3.profile", "WMODE=FP\nADDR={n+100}\n");
        const QString report = folder + "/report.json";
        const CliRun run =
            RunTarvo({"batch", "--profile", profile, "--report", report, "--ports",
                      QStringList{first->PortPath(), deaf->PortPath(), third->PortPath()}.join(',')});
        // A batch with a failed module ends with 1, even if the cause is a missing answer, for
        // which a single read would end with 4.
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains("3 module(s): 2 ok, 1 failed"), Printed(run));

        QFile in(report);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QJsonArray rows = QJsonDocument::fromJson(in.readAll()).array();
        QCOMPARE(rows.size(), 3);
        const QStringList results{"ok", "no answer", "ok"};
        for (int i = 0; i < 3; ++i) {
            const QJsonObject row = rows[i].toObject();
            QCOMPARE(row.value("unit").toInt(), i);
            QCOMPARE(row.value("result").toString(), results[i]);
            // Holds because the modules were started in the same order as their ports were given
            // to --ports.
            QCOMPARE(row.value("link").toString(), simulators.At(i).PortPath());
        }
        const QJsonObject ok = rows[2].toObject();
        QCOMPARE(ok.value("version").toString(), QStringLiteral("V1.0.2"));
        QCOMPARE(ok.value("before").toObject().value("ADDR").toString(), QStringLiteral("0"));
        QCOMPARE(ok.value("after").toObject().value("ADDR").toString(), QStringLiteral("102"));
        // Both words of the profile differ from the starting values, so both are listed as
        // written.
        QCOMPARE(ok.value("written").toArray().size(), 2);
        QCOMPARE(rows[1].toObject().value("error").toString(),
                 QStringLiteral("no answer to the config-mode handshake (\"+++\")"));

        QCOMPARE(first->StateValue("ADDR"), QStringLiteral("100"));
        QCOMPARE(first->StateValue("WMODE"), QStringLiteral("FP"));
        QCOMPARE(deaf->StateValue("ADDR"), QStringLiteral("0"));
        QCOMPARE(deaf->StateValue("WMODE"), QStringLiteral("TRANS"));
        QCOMPARE(third->StateValue("ADDR"), QStringLiteral("102"));
    }

    // The UART value itself contains commas, so an independent CSV reader only finds the right
    // columns if the program quotes such fields. Without --report and --format the report is CSV
    // on standard output.
    void batchCsvReportReadsInPython()
    {
        const QString python = QStandardPaths::findExecutable("python3");
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        ModuleSimulator* first = simulator();
        ModuleSimulator* second = simulator();
        QVERIFY(first && second);
        const QString profile = file("ch.profile", "CH=7\n");
        const CliRun run = RunTarvo(
            {"batch", "--profile", profile, "--ports", first->PortPath() + "," + second->PortPath()});
        QVERIFY2(run.code == 0, Printed(run));

        QProcess reader;
        // The fields are printed with a bar between them, which keeps the commas inside the UART
        // value from looking like separators.
        reader.start(python,
                     {"-c", "import csv, sys\n"
                            "for row in csv.DictReader(sys.stdin):\n"
                            "    print(row['unit'], row['result'], row['CH before'], row['CH after'],\n"
                            "          row['UART after'], row['written'], sep='|')\n"});
        reader.write(run.out.toUtf8());
        // Ends the input for the script. Without it the loop over standard input would go on
        // waiting until the ten seconds below have passed.
        reader.closeWriteChannel();
        QVERIFY(reader.waitForFinished(10000));
        // Rows come in the order the modules ended.
        QStringList rows = QString::fromUtf8(reader.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // Each line starts with its unit number, so sorting puts unit 0 first whichever module
        // finished first.
        rows.sort();
        QCOMPARE(rows, (QStringList{"0|ok|20|7|115200,8,1,NONE,NFC|CH=7 confirmed",
                                    "1|ok|20|7|115200,8,1,NONE,NFC|CH=7 confirmed"}));
    }

    // Each row holds the arguments, the exit code and the beginning of the message. Many rows name
    // a port such as x that does not exist and still expect 2 and not 3, which shows that
    // arguments are checked before a port is opened.
    void badInputEndsWithAClearMessageAndItsExitCode_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");

        QTest::newRow("unknown command")
            << QStringList{"frobnicate"} << 2 << "tarvo: unknown command \"frobnicate\" (see tarvo --help)";
        QTest::newRow("unknown option") << QStringList{"read", "--bogus"} << 2
                                        << "tarvo read: Unknown option 'bogus'. (see tarvo read --help)";
        QTest::newRow("no module named")
            << QStringList{"read"} << 2 << "tarvo read: one of --port, --udp is needed";
        QTest::newRow("port and network module")
            << QStringList{"read", "--port", "x", "--udp", "0A1B2C3D4E5F"} << 2
            << "tarvo read: --port and --udp cannot be given together";
        QTest::newRow("missing port")
            << QStringList{"read", "--port", "/nonexistent/tty"} << 3
            << "tarvo read: cannot open serial port \"/nonexistent/tty\": No such port";
        // Every process holds /dev/null; none of them is why it is no port.
        QTest::newRow("no serial device")
            << QStringList{"read", "--port", "/dev/null"} << 3
            << "tarvo read: cannot open serial port \"/dev/null\": /dev/null is "
               "not a serial device.\n";
        QTest::newRow("baud no number")
            << QStringList{"read", "--port", "x", "--baud", "fast"} << 2
            << "tarvo read: --baud must be a whole number from 1 to 4000000, not \"fast\"";
        QTest::newRow("parity") << QStringList{"read", "--port", "x", "--parity", "mark"} << 2
                                << "tarvo read: --parity must be none, even or odd, not \"mark\"";
        QTest::newRow("bad MAC")
            << QStringList{"read", "--udp", "0A1B2C"} << 2
            << "tarvo read: --udp must be a MAC address of 12 hexadecimal digits, not \"0A1B2C\"";
        QTest::newRow("unknown word")
            << QStringList{"write", "--port", "x", "POWER=5"} << 2
            << "tarvo write: POWER is no parameter word; the words are WMODE, RSNUM, TMODE, "
               "SLOT, PMODE, WTM, UART, SPD, CH, ADDR, FEC, PWR";
        QTest::newRow("out of range") << QStringList{"write", "--port", "x", "CH=200"} << 2
                                      << "tarvo write: CH must be a whole number from 0 to 127, not \"200\"";
        // Words are compared without regard to case, so ch counts as a second CH.
        QTest::newRow("word twice") << QStringList{"write", "--port", "x", "CH=2", "ch=3"} << 2
                                    << "tarvo write: CH is given twice";
        QTest::newRow("no values") << QStringList{"write", "--port", "x"} << 2
                                   << "tarvo write: give either --profile FILE or WORD=VALUE arguments";
        QTest::newRow("bad profile line")
            << QStringList{"write", "--port", "x", "--profile", "input/bad.profile"} << 2
            << "tarvo write: profile \"input/bad.profile\": line 2: PWR must be a whole "
               "number from 10 to 20, not \"30\"";
        QTest::newRow("no text") << QStringList{"at", "--port", "x"} << 2 << "tarvo at: no TEXT to send";
        // The profile has a bad line, but the missing choice of modules is reported first.
        QTest::newRow("batch without modules") << QStringList{"batch", "--profile", "input/bad.profile"} << 2
                                               << "tarvo batch: one of --ports, --udp-all, --macs is needed";
        // The address is n+65535: unit 0 gets 65535, the last valid one, and unit 1 gets 65536.
        // The value is checked for each module beforehand, so the message can name port b without
        // opening it.
        QTest::newRow("unit past the range")
            << QStringList{"batch", "--profile", "input/wide.profile", "--ports", "a,b"} << 2
            << "tarvo batch: module 1 (b): ADDR must be a whole number from 0 to "
               "65535, not \"65536\"";
        QTest::newRow("report format")
            << QStringList{"batch", "--profile", "p", "--ports", "a", "--format", "xml"} << 2
            << "tarvo batch: --format must be csv, json or jsonl, not \"xml\"";
        QTest::newRow("upgrade without MAC")
            << QStringList{"upgrade"} << 2 << "tarvo upgrade: --mac is needed";
        // Both addresses come from a block reserved for documentation, so no computer should have
        // the local one. The MAC address is written with colons here, a form that passes as well.
        QTest::newRow("upgrade from a foreign address")
            << QStringList{"upgrade",   "--mac",  "0a:1b:2c:3d:4e:5f", "--ip", "192.0.2.5", "--local-ip",
                           "192.0.2.1", "--file", "input/fw.bin"}
            << 2 << "tarvo upgrade: --local-ip 192.0.2.1 is no address of this computer";
        // The local address is as foreign as in the row above, but the file is complained about
        // first.
        QTest::newRow("upgrade with a bare tag")
            << QStringList{"upgrade",    "--mac",     "0A1B2C3D4E5F", "--ip",         "192.0.2.5",
                           "--local-ip", "192.0.2.1", "--file",       "input/tag.bin"}
            << 2 << "tarvo upgrade: --file \"input/tag.bin\" holds no image after its 4-byte tag";
        QTest::newRow("records with an unknown result")
            << QStringList{"records", "--result", "maybe"} << 2 << "tarvo records: --result is ok or failed";
        QTest::newRow("records since no time")
            << QStringList{"records", "--since", "yesterday"} << 2 << "tarvo records: --since wants a date";
        QTest::newRow("records in another database") << QStringList{"records", "--records", "mysql://db/x"}
                                                     << 2 << "tarvo records: --records: \"mysql";
        QTest::newRow("a password on the command line")
            << QStringList{"write", "--port", "/dev/null", "--records", "postgresql://a:pw@db/x", "CH=5"} << 2
            << "tarvo write: --records: the records URL holds a password; put it in ~/.pgpass";
        // The file given here is not a firmware image and the local address is foreign too; the
        // timeout is reported before either.
        QTest::newRow("upgrade without time to wait")
            << QStringList{"upgrade",   "--mac",  "0A1B2C3D4E5F",      "--ip",      "192.0.2.5", "--local-ip",
                           "192.0.2.1", "--file", "input/bad.profile", "--timeout", "0"}
            << 2 << "tarvo upgrade: --timeout must be a whole number from 1 to 3600, not \"0\"";
    }
    void badInputEndsWithAClearMessageAndItsExitCode()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        const CliRun run = RunTarvo(args);
        QVERIFY2(run.code == code, Printed(run));
        QVERIFY2(run.err.startsWith(message), Printed(run));
        // The message was only compared from its start, so this is what makes sure that it is a
        // single line with no usage text after it.
        QCOMPARE(run.err.count('\n'), 1);
    }

    void everyCommandExplainsItself_data()
    {
        QTest::addColumn<QString>("command");
        // The same eight names stand in overviewListsTheCommands(); a new command has to be added
        // in both places.
        for (const char* command : {"ports", "search", "read", "write", "at", "upgrade", "batch", "records"})
            QTest::newRow(command) << QString::fromLatin1(command);
    }
    void everyCommandExplainsItself()
    {
        QFETCH(QString, command);
        const CliRun run = RunTarvo({command, "--help"});
        QVERIFY2(run.code == 0, Printed(run));
        // Help that was asked for goes to standard output with code 0 and leaves standard error
        // empty.
        QVERIFY2(run.out.startsWith("Usage: tarvo " + command + " [options]"), Printed(run));
        QVERIFY(run.out.contains("--help"));
        QVERIFY(run.err.isEmpty());
    }

    void overviewListsTheCommands()
    {
        const CliRun run = RunTarvo({"--help"});
        QCOMPARE(run.code, 0);
        // The line break, the two spaces before the name and the space after it match only an
        // entry of the command list, not the same word within some description.
        for (const char* command : {"ports", "search", "read", "write", "at", "upgrade", "batch", "records"})
            QVERIFY(run.out.contains(QStringLiteral("\n  %1 ").arg(QLatin1String(command))));
    }

    // The counterpart of --help: nobody asked for the usage text here, so it goes to standard
    // error with code 2, and a script reading standard output gets nothing.
    void withoutACommandTheOverviewIsAnError()
    {
        const CliRun run = RunTarvo({});
        QCOMPARE(run.code, 2);
        QVERIFY2(run.out.isEmpty(), Printed(run));
        QVERIFY2(run.err.startsWith("Usage: tarvo COMMAND [options]\n"), Printed(run));
    }

    void versionIsOneLineOnStandardOutput()
    {
        const CliRun run = RunTarvo({"--version"});
        QCOMPARE(run.code, 0);
        // Any three numbers with dots will do, so a new release does not need a change here.
        QVERIFY2(QRegularExpression("^tarvo \\d+\\.\\d+\\.\\d+\n$").match(run.out).hasMatch(), Printed(run));
        QVERIFY(run.err.isEmpty());
    }
};

// Provides a main() with a core application only, so the tests run without a display. The include
// after it is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCliSerial)
#include "tst_CliSerial.moc"
