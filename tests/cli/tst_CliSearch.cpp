// What tarvo's search tells the technician, in a test network: answers it cannot read are counted
// and named, slow modules and answers still arriving get the advice to wait longer, and a module
// named by "MAC IP" is reached through the local address on its subnet when the station has two.
#include "CliRun.h"
#include "CliTestLan.h"
#include "SkipWithoutTestLan.h"
#include "TestModules.h"

#include <QRandomGenerator>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {

const QString ToolIp = QStringLiteral("198.18.0.1");
// The station's second address, on a subnet of its own.
const QString SecondToolIp = QStringLiteral("198.19.0.1");
const QString BootIp = QStringLiteral("198.19.0.10");
const QString BootMac = QStringLiteral("0A1B2C3D4E5F");
const QString Word = QStringLiteral("what-it-saw");
constexpr quint16 Port = 48899;
constexpr int SlowModules = 300;
const QString FirstSlowIp = QStringLiteral("198.18.1.10");

// Address i of the modules played by the test itself.
QString PlayedIp(int i)
{
    return QStringLiteral("198.18.3.%1").arg(10 + i);
}

} // namespace

class TestCliSearch : public QObject
{
    Q_OBJECT

    QString folder;
    std::unique_ptr<TestLan> lan;
    std::unique_ptr<ModuleSimulator> simulator;
    std::unique_ptr<TestModules> played;

    // Modules played by plain sockets on the module side, answering searches for AsWord unless they
    // leave the search port to the simulator.
    bool playModules(const QString& AsWord, const QList<TestModules::Module>& AModules, bool AbListen = true)
    {
        if (!lan->EnterModules())
            return false;
        played = std::make_unique<TestModules>(AsWord, Port, 16);
        bool ok = !AbListen || played->Listen();
        for (const TestModules::Module& module : AModules)
            ok = ok && played->Add(module);
        return lan->EnterTool() && ok;
    }

private slots:
    void initTestCase()
    {
        SKIP_WITHOUT_TEST_LAN();
        folder = QDir::currentPath();
        QStringList modules;
        for (int i = 0; i < SlowModules; ++i)
            modules << QHostAddress(QHostAddress(FirstSlowIp).toIPv4Address() + quint32(i)).toString() +
                           "/16";
        for (int i = 0; i < 60; ++i)
            modules << PlayedIp(i) + "/16";
        lan = std::make_unique<TestLan>(
            QList<TestLan::Link>{{ToolIp + "/16", modules}, {SecondToolIp + "/24", {BootIp + "/24"}}});
        QVERIFY2(lan->Error().isEmpty(), qPrintable(lan->Error()));
        QVERIFY(lan->EnterTool());
    }

    void cleanup()
    {
        if (simulator)
            simulator->Stop();
        simulator.reset();
        played.reset();
    }

    void cleanupTestCase()
    {
        if (lan)
            lan->EnterHost();
        lan.reset();
    }

    void answersThatCannotBeReadAreCountedAndNamed()
    {
        // A name with a space must come in quotes; one of them would also clear the screen.
        QVERIFY(playModules(Word, {{PlayedIp(0), "0A0000000001", "good", "V1"},
                                   {PlayedIp(1), "0A0000000002", "Lora Gate", "V1"},
                                   {PlayedIp(2), "0A0000000003", "evil\x1b[2J name", "V1"}}));
        CliRun run = RunTarvoLooping({"search", "--word", Word});
        QVERIFY2(run.code == 1, Printed(run));
        QCOMPARE(run.OutLines().size(), 1);
        QVERIFY(run.out.startsWith(PlayedIp(0) + "\t0A0000000001\tgood"));
        QVERIFY2(
            run.err.contains("search: 2 answer(s) could not be read (not \"IP,MAC,name,version\"), from "),
            Printed(run));
        QVERIFY(run.err.contains(PlayedIp(1) + ":48899") && run.err.contains(PlayedIp(2) + ":48899"));
        QVERIFY2(run.err.contains("; -v shows them\n"), Printed(run));

        run = RunTarvoLooping({"search", "--word", Word, "-v"});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(
                     QStringLiteral("  %1:48899: %1,0A0000000003,evil\\e[2J name,V1\n").arg(PlayedIp(2))),
                 Printed(run));
        QVERIFY2(
            run.err.contains(QStringLiteral("  %1:48899: %1,0A0000000002,Lora Gate,V1\n").arg(PlayedIp(1))),
            Printed(run));
        QVERIFY(!run.err.contains(QChar(0x1b)));

        // Nothing readable at all is no module found, and says why.
        played.reset();
        QVERIFY(playModules(Word, {{PlayedIp(1), "0A0000000002", "Lora Gate", "V1"}}));
        run = RunTarvoLooping({"search", "--word", Word});
        QCOMPARE(run.code, 3);
        QVERIFY2(run.err.endsWith("tarvo search: no answer to the search could be read\n"), Printed(run));
    }

    // Modules in a power-saving mode answer after the search's usual wait.
    void slowModulesGetTheAdviceToWaitLonger()
    {
        simulator = std::make_unique<ModuleSimulator>();
        QVERIFY(StartNetworkModules(*lan, *simulator, folder,
                                    {"--udp-modules", QString::number(SlowModules), "--udp-base-ip",
                                     FirstSlowIp, "--search-word", Word, "--late-ms", "700"},
                                    SlowModules));
        CliRun run = RunTarvo({"search", "--word", Word});
        QCOMPARE(run.code, 3);
        QVERIFY2(run.err.contains("tarvo search: no module answered the search within "), Printed(run));
        QVERIFY2(run.err.endsWith("; a module that is slow to answer may need longer: --wait 2000\n"),
                 Printed(run));

        run = RunTarvo({"search", "--word", Word, "--wait", "2000"});
        QVERIFY2(run.code == 0, Printed(run));
        QCOMPARE(run.OutLines().size(), SlowModules);

        run = RunTarvo({"read", "--udp", "02AABB000001", "--word", Word});
        QCOMPARE(run.code, 3);
        QVERIFY2(run.err.endsWith("; a module that is slow to answer may need longer: --udp-wait 2000\n"),
                 Printed(run));
    }

    // Answers one after the other: the search listens on while they come, within a bound, and says
    // when they were still coming at its end.
    void answersStillArrivingKeepTheSearchListening()
    {
        QList<TestModules::Module> modules;
        for (int i = 0; i < 60; ++i)
            modules.append({PlayedIp(i), QStringLiteral("0A00000000%1").arg(i, 2, 10, QLatin1Char('0')),
                            QStringLiteral("m%1").arg(i), "V1"});
        // They never answer a search themselves: the test sends their answers, 50 ms apart.
        QVERIFY(playModules("not-this-word", modules));
        int next = 0;
        QTimer trickle;
        connect(&trickle, &QTimer::timeout, this, [&] {
            if (next < modules.size()) {
                const TestModules::Module& m = modules[next];
                played->Send(next++, QHostAddress(ToolIp), Port,
                             QStringLiteral("%1,%2,%3,%4").arg(m.Ip, m.Mac, m.Name, m.Version).toLatin1());
            }
        });
        trickle.start(50);
        const CliRun run = RunTarvoLooping({"search", "--word", Word, "--wait", "300"});
        QVERIFY2(run.code == 0, Printed(run));
        // More than the 300 ms wait's worth, but not past four times the wait.
        const int listed = int(run.OutLines().size());
        QVERIFY2(listed > 300 / 50 + 2 && listed <= 1200 / 50 + 2, Printed(run));
        QVERIFY2(
            run.err.contains(QRegularExpression("^search: answers were still arriving when it ended after "
                                                "\\d+ ms; more modules may answer with --wait 2000\n$")),
            Printed(run));
    }

    // A batch over every module found is not known to be whole when the search heard an answer it
    // could not read: the modules it found are provisioned, and the run says what may be missing.
    void batchAfterAnUnreadableAnswerSaysAModuleMayBeMissing()
    {
        simulator = std::make_unique<ModuleSimulator>();
        QVERIFY(StartNetworkModules(
            *lan, *simulator, folder,
            {"--udp-modules", "2", "--udp-base-ip", FirstSlowIp, "--search-word", Word}, 2));
        // A stranger keeps sending an answer nobody can read while the search listens.
        QVERIFY(playModules("not-this-word", {{PlayedIp(5), "0A0000000005", "stranger", "V1"}}, false));
        QTimer stranger;
        connect(&stranger, &QTimer::timeout, this,
                [&] { played->Send(0, QHostAddress(ToolIp), Port, "no,module"); });
        stranger.start(100);
        QFile profile(folder + "/channel.profile");
        QVERIFY(profile.open(QIODevice::WriteOnly));
        profile.write("CH=7\n");
        profile.close();
        const CliRun run = RunTarvoLooping(
            {"batch", "--udp-all", "--word", Word, "--profile", profile.fileName(), "--timeout", "300"});
        QVERIFY2(run.code == 1, Printed(run));
        QVERIFY2(run.err.contains("search: 1 answer(s) could not be read") ||
                     run.err.contains(" answer(s) could not be read"),
                 Printed(run));
        QVERIFY2(run.err.contains("2 module(s): 2 ok, 0 failed\n"), Printed(run));
        QVERIFY2(run.err.endsWith("tarvo batch: the search heard answers it could not read: a module may be "
                                  "missing from this run\n"),
                 Printed(run));
    }

    // On a station with two addresses, a module given by its address alone is reached through the
    // one on its subnet.
    void moduleByItsAddressIsReachedThroughTheLocalAddressOnItsSubnet()
    {
        SimulatorProcess bootLoader;
        QVERIFY(StartBootLoaders(*lan, bootLoader, {"--interface", "md1", "--ip", BootIp, "--mac", BootMac}));
        QFile list(folder + "/modules.txt");
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write((BootMac + " " + BootIp + "\n").toLatin1());
        list.close();
        QFile file(folder + "/fw.bin");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("TRV1image");
        file.close();
        const CliRun run = RunTarvo({"upgrade", "--macs-from", list.fileName(), "--file", file.fileName(),
                                     "--timeout", "5", "--format", "json"});
        bootLoader.Stop();
        QVERIFY2(run.code == 0, Printed(run));
        QVERIFY2(!run.out.contains("no local address reaches it"), Printed(run));
    }
};

QTEST_GUILESS_MAIN(TestCliSearch)
#include "tst_CliSearch.moc"
