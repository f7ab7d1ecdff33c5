// The tarvo program in a test network: the search, network modules addressed by MAC, a batch over
// every module found (all played by tarvo-modsim), and the firmware upgrade of a simulated boot
// loader (tarvo-bootsim).
#include "CliRun.h"
#include "CliTestLan.h"
#include "SkipWithoutTestLan.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>
#include <memory>

namespace {

// Runs the tarvo command line against simulated devices on a test link and checks exit codes,
// printed text and what the devices themselves stored or received. initTestCase builds the link
// and starts three network modules that serve the whole class, so a setting changed by one case is
// still there for the next. Boot loaders belong to a single case or data row: the upgrade cases
// start them and cleanup ends them. cleanupTestCase stops the modules before it gives up the
// network they run in.
const QString SearchWord = QStringLiteral("find-cli");
// The order matters: the cases expect .10 to have MAC 02AABB000001, .11 to have 02AABB000002 and
// .12 to have 02AABB000003. The same addresses are written out again in the link that initTestCase
// builds.
const QStringList ModuleIps{"198.18.1.10", "198.18.1.11", "198.18.1.12"};
const QString BootIp = QStringLiteral("198.18.1.2");
// The near end of the link: the modules name it as local_ip in the search, and upgrade gets it as
// --local-ip.
const QString LocalIp = QStringLiteral("198.18.1.1");
const QString BootMac = QStringLiteral("0A1B2C3D4E5F");

} // namespace

class TestCliNetwork : public QObject
{
    Q_OBJECT

    QString folder;
    std::unique_ptr<TestLan> lan;
    ModuleSimulator simulator;
    std::unique_ptr<SimulatorProcess> bootLoader;

    // The applied value of a word in the state file of the network module with that MAC.
    QString stateValue(const QString& AMac, const QString& AWord) const
    {
        QFile file(folder + "/" + AMac + ".state");
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        // The "=" belongs to the prefix, so that a word is not mistaken for a longer one that
        // begins the same way. A missing file and a missing word both give a null string, which
        // fails the comparison in the caller.
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n'))
            if (line.startsWith(AWord + "="))
                return line.mid(AWord.size() + 1);
        return QString();
    }

    // The MAC of the simulated module at AIp.
    QString macAt(const QString& AIp) const
    {
        for (const QString& module : simulator.NetworkModules())
            if (module.startsWith(AIp + ":"))
                return module.section(' ', 1);
        return QString();
    }

    bool startBootLoader(const QStringList& AArgs)
    {
        bootLoader = std::make_unique<SimulatorProcess>();
        return StartBootLoaders(
            *lan, *bootLoader,
            QStringList{"--interface", "md0", "--ip", BootIp, "--mac", BootMac, "--timeout", "30"} + AArgs);
    }

    // Writes the tag directly followed by the image, the layout that upgrade takes as --file. Each
    // call overwrites the same fw.bin. The local QFile closes on return, so the content is on disk
    // before tarvo is started with the path.
    QString firmware(const QByteArray& ATag, const QByteArray& AImage) const
    {
        const QString path = folder + "/fw.bin";
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(ATag + AImage);
        return path;
    }

private slots:
    void initTestCase()
    {
        SKIP_WITHOUT_TEST_LAN();
        folder = QDir::currentPath();
        lan = std::make_unique<TestLan>(QList<TestLan::Link>{
            {LocalIp + "/24", {BootIp + "/24", "198.18.1.10/24", "198.18.1.11/24", "198.18.1.12/24"}}});
        QVERIFY2(lan->Error().isEmpty(), qPrintable(lan->Error()));
        // The last module sits behind a network adapter; every module's handshake answers come in
        // pieces and after the tail of an earlier answer.
        QStringList args{"--search-word",        SearchWord, "--udp-handshake",     "2",
                         "--handshake-split-ms", "250",      "--handshake-leftover"};
        for (const QString& ip : ModuleIps)
            args << "--udp-addr" << ip;
        QVERIFY(StartNetworkModules(*lan, simulator, folder, args, 3));
    }

    void cleanup() { bootLoader.reset(); }

    // Also runs when initTestCase has skipped, and then there is no lan to leave.
    void cleanupTestCase()
    {
        simulator.Stop();
        if (lan)
            lan->EnterHost();
        lan.reset();
    }

    void searchListsEveryModule()
    {
        CliRun run = RunTarvo({"search", "--word", SearchWord, "--json"});
        QVERIFY2(run.code == 0, Printed(run));
        const QJsonArray modules = QJsonDocument::fromJson(run.out.toUtf8()).array();
        QStringList found;
        for (const QJsonValue& module : modules) {
            const QJsonObject object = module.toObject();
            found << object.value("ip").toString() + " " + object.value("mac").toString() + " " +
                         object.value("local_ip").toString();
        }
        found.sort();
        QCOMPARE(found,
                 (QStringList{"198.18.1.10 02AABB000001 198.18.1.1", "198.18.1.11 02AABB000002 198.18.1.1",
                              "198.18.1.12 02AABB000003 198.18.1.1"}));

        run = RunTarvo({"search", "--word", SearchWord});
        QCOMPARE(run.OutLines().size(), 3);
        QCOMPARE(run.OutLines().first().split('\t').size(), 5);

        // The modules take a search word of another kind for AT text, and answer with an error.
        run = RunTarvo({"search", "--word", "nobody-answers", "--wait", "300"});
        QCOMPARE(run.code, 3);
        QVERIFY2(
            run.err.contains(QRegularExpression("\nsearch: [1-3] of them are AT error replies: modules there "
                                                "may listen for another search word than \"nobody-answers\" "
                                                "\\(--word\\)\n")),
            Printed(run));
        QVERIFY2(run.err.endsWith("tarvo search: no answer to the search could be read\n"), Printed(run));
    }

    void networkModuleIsAddressedByItsMac()
    {
        const QString mac = macAt("198.18.1.11");
        QCOMPARE(mac, QStringLiteral("02AABB000002"));
        // Written with separators and in lower case.
        CliRun run = RunTarvo({"write", "--udp", "02:aa:bb:00:00:02", "--word", SearchWord, "CH=33"});
        QVERIFY2(run.code == 0, Printed(run));
        QCOMPARE(run.OutLines(), QStringList{"CH 20 -> 33 confirmed"});
        QTRY_COMPARE(stateValue(mac, "CH"), QStringLiteral("33"));
        QCOMPARE(stateValue(macAt("198.18.1.10"), "CH"), QStringLiteral("20"));

        run = RunTarvo({"read", "--udp", mac, "--word", SearchWord, "--json"});
        QVERIFY2(run.code == 0, Printed(run));
        const QJsonObject read = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QCOMPARE(read.value("link").toString(), QStringLiteral("198.18.1.11"));
        QCOMPARE(read.value("mac").toString(), mac);
        QCOMPARE(read.value("params").toObject().value("CH").toString(), QStringLiteral("33"));

        run = RunTarvo({"at", "--udp", mac, "--word", SearchWord, "AT+NID"});
        QVERIFY2(run.code == 0, Printed(run));
        QCOMPARE(run.OutLines(), (QStringList{"> AT+NID", "+NID:BB000002", "OK"}));

        run = RunTarvo({"read", "--udp", "02AABB0000FF", "--word", SearchWord, "--udp-wait", "300"});
        QCOMPARE(run.code, 3);
        QVERIFY2(
            run.err.contains(QRegularExpression("^tarvo read: no module with MAC 02AABB0000FF answered the "
                                                "search for \"find-cli\" on UDP port 48899 within \\d+ ms; a "
                                                "module that is slow to answer may need longer: --udp-wait "
                                                "2000\n$")),
            Printed(run));
    }

    // Readied as the window readies it: the handshake, which it needs, then its orders; and taken out
    // of config mode again at the end.
    void moduleBehindANetworkAdapterIsReadAndWritten()
    {
        const QString mac = macAt("198.18.1.12");
        CliRun run = RunTarvo({"write", "--udp", mac, "--word", SearchWord, "PWR=13"});
        QVERIFY2(run.code == 0, Printed(run));
        QCOMPARE(run.OutLines(), QStringList{"PWR 20 -> 13 confirmed"});
        QTRY_COMPARE(stateValue(mac, "PWR"), QStringLiteral("13"));
        run = RunTarvo({"read", "--udp", mac, "--word", SearchWord});
        QVERIFY2(run.code == 0, Printed(run));
        QVERIFY(run.OutLines().contains("PWR=13"));
        run = RunTarvo({"at", "--udp", mac, "--word", SearchWord, "--no-config", "--wait", "500", "AT+VER"});
        QCOMPARE(run.code, 4);
    }

    // In the profile, n is the module's index counted from 0 in MAC order, so {n+500} gives 500,
    // 501 and 502 to the MACs ending in 1, 2 and 3.
    void batchGivesEveryModuleFoundItsOwnAddress()
    {
        QFile profile(folder + "/addresses.profile");
        QVERIFY(profile.open(QIODevice::WriteOnly));
        profile.write("# one address per module, in MAC order\nADDR={n+500}\nFEC=on\n");
        // Closed by hand because the object lives on to the end of the case; otherwise the text
        // could still sit in its buffer when tarvo reads the file.
        profile.close();
        const CliRun run = RunTarvo({"batch", "--udp-all", "--word", SearchWord, "--profile",
                                     profile.fileName(), "--report", folder + "/report.json"});
        QVERIFY2(run.code == 0, Printed(run));
        QVERIFY(run.err.contains("3 module(s): 3 ok, 0 failed"));
        for (int i = 0; i < 3; ++i) {
            const QString mac = QStringLiteral("02AABB00000%1").arg(i + 1);
            QTRY_COMPARE(stateValue(mac, "ADDR"), QString::number(500 + i));
            QCOMPARE(stateValue(mac, "FEC"), QStringLiteral("ON"));
        }
        QFile report(folder + "/report.json");
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QJsonArray rows = QJsonDocument::fromJson(report.readAll()).array();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[1].toObject().value("mac").toString(), QStringLiteral("02AABB000002"));
        QCOMPARE(rows[1].toObject().value("after").toObject().value("ADDR").toString(),
                 QStringLiteral("501"));
    }

    void upgradeServesTheFirmwareWithoutItsTag()
    {
        QByteArray image(3000, Qt::Uninitialized);
        for (char& byte : image)
            byte = char(QRandomGenerator::global()->bounded(256));
        const QString file = firmware("TRV1", image);
        QVERIFY(startBootLoader({"--out", folder + "/got.bin"}));
        const CliRun run = RunTarvo(
            {"upgrade", "--mac", "0a:1b:2c:3d:4e:5f", "--ip", BootIp, "--local-ip", LocalIp, "--file", file});
        QVERIFY2(run.code == 0, Printed(run));
        QCOMPARE(run.out.trimmed(), QStringLiteral("upgrade of 0A1B2C3D4E5F at 198.18.1.2 succeeded"));
        QVERIFY(run.err.contains("1. Enter upgrade state(success)\n"));
        QVERIFY(run.err.contains("3. Transfer the file(success)\n"));
        QVERIFY(bootLoader->Process().waitForFinished(5000));
        QFile got(folder + "/got.bin");
        QVERIFY(got.open(QIODevice::ReadOnly));
        QCOMPARE(got.readAll(), image);
    }

    void upgradeReadsTheVersionBack_data()
    {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("ending");
        // The simulated module at 198.18.1.10 answers the search again with V1.0.2 after its restart.
        QTest::newRow("the version wanted")
            << "V1.0.2" << 0 << "upgrade of 02AABB000001 at 198.18.1.10 succeeded, version V1.0.2\n";
        QTest::newRow("another version")
            << "V2.0.0" << 1
            << "tarvo upgrade: the upgrade of 02AABB000001: transferred, but the "
               "module reports version V1.0.2, not V2.0.0\n";
    }
    void upgradeReadsTheVersionBack()
    {
        QFETCH(QString, wanted);
        QFETCH(int, code);
        QFETCH(QString, ending);
        bootLoader = std::make_unique<SimulatorProcess>();
        QVERIFY(StartBootLoaders(*lan, *bootLoader,
                                 {"--interface", "md0", "--ip", ModuleIps.first(), "--mac", "02AABB000001"}));
        const CliRun run =
            RunTarvo({"upgrade", "--mac", "02AABB000001", "--ip", ModuleIps.first(), "--local-ip", LocalIp,
                      "--file", firmware("TRV1", "image"), "--word", SearchWord, "--verify-version", wanted});
        QCOMPARE(run.code, code);
        QVERIFY2((code == 0 ? run.out : run.err).endsWith(ending), Printed(run));
    }

    void upgradeEndsWithTheStepThatFailed_data()
    {
        QTest::addColumn<QStringList>("bootLoader"); // empty: none answers
        QTest::addColumn<QString>("failedStep");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("ending");

        QTest::newRow("firmware of another kind")
            << QStringList{"--tag", "TRV9"} << "2. Verify upgrade info(Firmware does not match)" << 1
            << "tarvo upgrade: the upgrade of 0A1B2C3D4E5F failed: 2. Verify upgrade info(Firmware does not "
               "match)";
        QTest::newRow("no boot loader") << QStringList{} << "1. Enter upgrade state(Timeout1s,failure)" << 4
                                        << "tarvo upgrade: no answer from 0A1B2C3D4E5F: 1. Enter upgrade "
                                           "state(Timeout1s,failure)";
    }
    // The two rows separate a boot loader that refuses, exit code 1, from one that never answers,
    // exit code 4. The fetched bootLoader is a list of arguments and hides the member of the same
    // name.
    void upgradeEndsWithTheStepThatFailed()
    {
        QFETCH(QStringList, bootLoader);
        QFETCH(QString, failedStep);
        QFETCH(int, code);
        QFETCH(QString, ending);
        if (!bootLoader.isEmpty())
            QVERIFY(startBootLoader(bootLoader));
        // The timeout of 1 shows up in the expected step text as "Timeout1s", so the two must
        // change together.
        const CliRun run = RunTarvo({"upgrade", "--mac", BootMac, "--ip", BootIp, "--local-ip", LocalIp,
                                     "--file", firmware("TRV1", "image"), "--timeout", "1"});
        QCOMPARE(run.code, code);
        QVERIFY2(run.err.contains(failedStep + "\n"), Printed(run));
        QVERIFY2(run.err.endsWith(ending + "\n"), Printed(run));
    }
};

// Gives a main with a QCoreApplication and no GUI. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCliNetwork)
#include "tst_CliNetwork.moc"
