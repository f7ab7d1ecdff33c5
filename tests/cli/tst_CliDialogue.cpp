// tarvo against serial modules that answer in pieces, late or not at all: the handshake, free text,
// and the module left as it was found however a run ends.
#include "CliRun.h"
#include "SerialModules.h"

#include <QtTest>
#include <csignal>

class TestCliDialogue : public QObject
{
    Q_OBJECT

    QString folder;
    SerialModules simulators;

    ModuleSimulator* simulator(const QStringList& AArgs = {}) { return simulators.Start(folder, AArgs); }

    // Whether the module takes AT text without a handshake, that is, is in config mode.
    static bool inConfigMode(const ModuleSimulator& ASim)
    {
        return RunTarvo({"at", "--port", ASim.PortPath(), "--no-config", "--wait", "700", "AT+VER"}).code ==
               0;
    }

private slots:
    void init()
    {
        folder = QDir::currentPath() + "/" + QTest::currentTestFunction();
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }

    void cleanup() { simulators.Clear(); }

    // The handshake's answers count in whatever pieces they come; the speed is right when the module
    // answered there at all, and the module is out of config mode at the end.
    void handshakeAnswersInPiecesOrAfterLeftoversAreTaken_data()
    {
        QTest::addColumn<QStringList>("behaviour");
        QTest::newRow("+OK in pieces 250 ms apart") << QStringList{"--handshake-split-ms", "250"};
        QTest::newRow("a after the tail of an earlier OK") << QStringList{"--handshake-leftover"};
    }
    void handshakeAnswersInPiecesOrAfterLeftoversAreTaken()
    {
        QFETCH(QStringList, behaviour);
        ModuleSimulator* sim = simulator(behaviour);
        QVERIFY(sim);
        const CliRun run = RunTarvo({"read", "--port", sim->PortPath()}, 120000);
        QVERIFY2(run.code == 0, Printed(run));
        QVERIFY(run.OutLines().contains("CH=20"));
        QVERIFY2(!run.err.contains("config mode"), Printed(run));
        QVERIFY(!inConfigMode(*sim));
    }

    // A reply is judged when complete, however long the module pauses inside it or before it, so
    // each answer is printed under its own text and a refusal makes the exit code.
    void atPrintsEachWholeReplyUnderItsOwnText_data()
    {
        QTest::addColumn<QStringList>("behaviour");
        QTest::newRow("answers after 1.5 s") << QStringList{"--late-ms", "1500"};
        QTest::newRow("pauses 500 ms inside each reply") << QStringList{"--split-ms", "500"};
    }
    void atPrintsEachWholeReplyUnderItsOwnText()
    {
        QFETCH(QStringList, behaviour);
        ModuleSimulator* sim = simulator(behaviour + QStringList{"--refuse", "PWR"});
        QVERIFY(sim);
        const CliRun run =
            RunTarvo({"at", "--port", sim->PortPath(), "AT+PWR=15", "AT+VER", "AT+ENTM"}, 60000);
        QVERIFY2(run.code == 1, Printed(run));
        QCOMPARE(run.OutLines(),
                 (QStringList{"> AT+PWR=15", "ERR:-4", "> AT+VER", "+VER:V1.0.2", "OK", "> AT+ENTM", "OK"}));
    }

    // tarvo at leaves the module in config mode on purpose, and says so, also when interrupted.
    void atSaysWhenItLeavesTheModuleInConfigMode()
    {
        ModuleSimulator* sim = simulator({"--late-ms", "1000"});
        QVERIFY(sim);
        const QString left = "the module is left in config mode (send AT+ENTM to leave it)";
        CliRun run = RunTarvo({"at", "--port", sim->PortPath(), "AT+VER"});
        QVERIFY2(run.code == 0 && run.err.contains(left), Printed(run));
        run = RunTarvo({"at", "--port", sim->PortPath(), "AT+VER", "AT+ENTM"});
        QVERIFY2(run.code == 0 && !run.err.contains("config mode"), Printed(run));

        QProcess tarvo;
        tarvo.start(QStringLiteral(TARVO_BIN_DIR "/tarvo"),
                    {"at", "--port", sim->PortPath(), "AT+VER", "AT+NID"});
        QVERIFY(tarvo.waitForStarted());
        // In config mode from the "a" at 1 s to the end at 4 s.
        QTest::qWait(2500);
        ::kill(pid_t(tarvo.processId()), SIGINT);
        QVERIFY(tarvo.waitForFinished(10000));
        QCOMPARE(tarvo.exitCode(), 128 + SIGINT);
        QVERIFY(QString::fromUtf8(tarvo.readAllStandardError()).contains("interrupted; " + left));
    }

    // Without the handshake nothing was learnt of the module: the late answer to a text whose wait
    // passed is told as such and never taken for the next text's.
    void atTellsALateAnswerAsLate()
    {
        ModuleSimulator* sim = simulator({"--late-ms", "900", "--refuse", "PWR"});
        QVERIFY(sim);
        const CliRun ready = RunTarvo({"at", "--port", sim->PortPath(), "AT+VER"});
        QVERIFY2(ready.code == 0, Printed(ready));
        const CliRun run = RunTarvo(
            {"at", "--port", sim->PortPath(), "--no-config", "--wait", "400", "AT+PWR=15", "AT+ENTM"});
        QCOMPARE(run.code, 4);
        QCOMPARE(run.OutLines(), (QStringList{"> AT+PWR=15", "> AT+ENTM", "OK"}));
        QVERIFY2(run.err.contains("no answer to \"AT+PWR=15\"\nlate answer to \"AT+PWR=15\": ERR:-4\n"),
                 Printed(run));
    }

    // Ctrl+C or a termination request once the module has answered "a", before its "+OK": the
    // module is taken out of config mode with an answered AT+ENTM, or the run says it may not be.
    void interruptedHandshakeLeavesTheModuleAsFound_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("answersEntm");
        QTest::newRow("Ctrl+C") << int(SIGINT) << true;
        QTest::newRow("termination") << int(SIGTERM) << true;
        QTest::newRow("AT+ENTM unanswered") << int(SIGINT) << false;
    }
    void interruptedHandshakeLeavesTheModuleAsFound()
    {
        QFETCH(int, signal);
        QFETCH(bool, answersEntm);
        QStringList behaviour{"--handshake-split-ms", "2500"};
        if (!answersEntm)
            behaviour << "--silent"
                      << "ENTM";
        ModuleSimulator* sim = simulator(behaviour);
        QVERIFY(sim);
        QProcess tarvo;
        tarvo.start(QStringLiteral(TARVO_BIN_DIR "/tarvo"), {"read", "--port", sim->PortPath()});
        QVERIFY(tarvo.waitForStarted());
        QTest::qWait(1000);
        ::kill(pid_t(tarvo.processId()), signal);
        QVERIFY(tarvo.waitForFinished(20000));
        const QString err = QString::fromUtf8(tarvo.readAllStandardError());
        QCOMPARE(tarvo.exitCode(), 128 + signal);
        if (answersEntm) {
            QVERIFY2(!err.contains("config mode"), qPrintable(err));
            QVERIFY(!inConfigMode(*sim));
        } else {
            QVERIFY2(err.contains("the module may be left in config mode (no answer to AT+ENTM)"),
                     qPrintable(err));
            QVERIFY(inConfigMode(*sim));
        }
    }

    // Once AT+Z is out the module may have left config mode: Ctrl+C while its answer is awaited
    // sends no AT+ENTM, which would go out over the air, and says what is not known.
    void interruptAfterTheRestartSendsNoAtText()
    {
        ModuleSimulator* sim = simulator({"--restart-answer-ms", "4000"});
        QVERIFY(sim);
        QProcess tarvo;
        tarvo.start(QStringLiteral(TARVO_BIN_DIR "/tarvo"),
                    {"write", "-v", "--port", sim->PortPath(), "CH=9"});
        QVERIFY(tarvo.waitForStarted());
        QByteArray err;
        QTRY_VERIFY_WITH_TIMEOUT((err += tarvo.readAllStandardError()).contains("AT+Z"), 20000);
        QTest::qWait(500);
        ::kill(pid_t(tarvo.processId()), SIGINT);
        QVERIFY(tarvo.waitForFinished(10000));
        err += tarvo.readAllStandardError();
        QCOMPARE(tarvo.exitCode(), 128 + SIGINT);
        QVERIFY2(!err.mid(err.indexOf("AT+Z")).contains("AT+ENTM"), err.constData());
        QVERIFY2(err.contains("the module may be left in config mode (AT+Z went out unanswered: whether it "
                              "restarted is not known)"),
                 err.constData());
        QTRY_COMPARE_WITH_TIMEOUT(sim->StateValue("CH"), QStringLiteral("9"), 5000);
    }

    // A pulled cable while the module is in config mode: nothing can take it out again, and the run
    // says so.
    void lostPortLeavesTheModuleInConfigModeAndSaysSo()
    {
        ModuleSimulator* sim = simulator({"--late-ms", "500", "--unplug-after-ms", "2500"});
        QVERIFY(sim);
        const CliRun run = RunTarvo({"read", "--port", sim->PortPath()});
        QVERIFY2(run.code != 0, Printed(run));
        QVERIFY2(run.err.contains("was lost") && run.err.contains("the module may be left in config mode"),
                 Printed(run));
    }

    // AT+Z takes the module out of config mode: nothing goes to it as AT text before the handshake
    // again, and a module that never comes back is reported, not sent AT+ENTM.
    void restartThatIsLateOrNeverReturns_data()
    {
        QTest::addColumn<QStringList>("behaviour");
        QTest::addColumn<QStringList>("pacing");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("error");
        QTest::newRow("restart answered after 2.5 s")
            << QStringList{"--restart-answer-ms", "2500"} << QStringList{} << 0 << "";
        // Its answer comes only once the tool has stopped waiting (short waits keep the case short):
        // the module answers the handshake again, but whether it restarted cannot be told.
        QTest::newRow("restart answered after the tool stopped waiting")
            << QStringList{"--restart-answer-ms", "5000"} << QStringList{"--timeout", "300", "--retries", "1"}
            << 4 << "tarvo write: no answer to the restart (AT+Z): the values are not confirmed\n";
        QTest::newRow("gone after the restart")
            << QStringList{"--vanish-after-restart"} << QStringList{} << 4
            << "tarvo write: no answer to the config-mode handshake after the restart\n";
    }
    void restartThatIsLateOrNeverReturns()
    {
        QFETCH(QStringList, behaviour);
        QFETCH(QStringList, pacing);
        QFETCH(int, code);
        QFETCH(QString, error);
        ModuleSimulator* sim = simulator(behaviour);
        QVERIFY(sim);
        const CliRun run = RunTarvo(QStringList{"write", "--port", sim->PortPath(), "CH=9"} + pacing, 60000);
        QVERIFY2(run.code == code, Printed(run));
        QVERIFY2(run.err.endsWith(error), Printed(run));
        QCOMPARE(sim->StateValue("CH"), QStringLiteral("9"));
        if (!behaviour.contains("--vanish-after-restart"))
            QVERIFY(!inConfigMode(*sim));
        if (code == 4 && !behaviour.contains("--vanish-after-restart"))
            QCOMPARE(run.OutLines(), QStringList{"CH 20 -> 9 written, restart unanswered, not confirmed"});
    }
};

QTEST_GUILESS_MAIN(TestCliDialogue)
#include "tst_CliDialogue.moc"
