// tarvo on many network modules at once, in a test network: a batch over fifty simulated modules
// (tarvo-modsim), a batch cut short and resumed, the upgrade of twenty simulated boot loaders
// (tarvo-bootsim) through one upgrade server, each leaving its records in the station's history;
// and two stations at once delivering their records to one PostgreSQL server, shown by the
// window's History view.
#include "CliRun.h"
#include "CliTestLan.h"
#include "PostgresServer.h"
#include "SkipWithoutTestLan.h"
#include "uHistoryView.h"
#include "uRecordStore.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QTableWidget>
#include <QtTest>
#include <csignal>
#include <memory>
#include <sched.h>
#include <unistd.h>

namespace {

const QString LocalIp = QStringLiteral("198.18.1.1");
constexpr int ModuleCount = 50;
const QString FirstModuleIp = QStringLiteral("198.18.1.100");
constexpr int BootLoaderCount = 20;
constexpr int BootLoaderAddresses = 40; // more than the TFTP server's usual limit of transfers at once
constexpr int FirstBootLoader = 160;    // last part of the first boot loader's address
// The last byte is zero so that the module's index can be read off the MAC: boot loader 4 is
// 0A1B2C3D4E04, and boot loader 19 is 0A1B2C3D4E13.
const QString FirstBootMac = QStringLiteral("0A1B2C3D4E00");

// The rows of a JSON-lines report, by MAC.
QMap<QString, QJsonObject> JsonLines(const QString& AFileName)
{
    QMap<QString, QJsonObject> rows;
    QFile file(AFileName);
    // A report that does not exist yet counts as empty. The interrupted batch relies on this, as
    // it polls the file from the moment tarvo is started.
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // A line that is still being written does not parse and is passed over, so polling a
        // growing report counts complete rows only. Should a MAC occur twice, the later row
        // replaces the earlier one.
        const QJsonObject row = QJsonDocument::fromJson(line).object();
        if (!row.isEmpty())
            rows.insert(row.value("mac").toString(), row);
    }
    return rows;
}

QString MacOf(int AModule)
{
    // The number is one more than the index and written in hex: module 0 is 02AABB000001, and
    // module 49 is 02AABB000032. The simulator's state files carry these names, so stateValue
    // depends on the same numbering.
    return QStringLiteral("02AABB%1").arg(AModule + 1, 6, 16, QLatin1Char('0')).toUpper();
}

// The MAC of boot loader AModule of those counting up from AsFirstMac.
QString BootMacOf(int AModule, const QString& AsFirstMac = FirstBootMac)
{
    // Converting to a number drops the leading zero, and the padding to twelve digits puts it
    // back: a1b2c3d4e04 becomes 0A1B2C3D4E04. Counting from MacOf(0) gives MacOf(1) next, which
    // the verified upgrade makes use of.
    return QString::number(AsFirstMac.toULongLong(nullptr, 16) + quint64(AModule), 16)
        .rightJustified(12, QLatin1Char('0'))
        .toUpper();
}

// The records a database holds from ASince on, by MAC; empty when it cannot be read.
QMap<QString, TProvisionRecord> RecordsByMac(const TRecordsTarget& ATarget, const QDateTime& ASince = {})
{
    TRecordStore store;
    TRecordFilter filter;
    filter.Since = ASince;
    // One record is kept per MAC, so a duplicate does not show in this map. The test with two
    // stations counts the plain list for that reason.
    QMap<QString, TProvisionRecord> records;
    if (store.Open(ATarget))
        for (const TProvisionRecord& record : store.Find(filter).value_or(QList<TProvisionRecord>{}))
            records.insert(record.sMac, record);
    return records;
}

// A station's own records: those in the folder its XDG_DATA_HOME names.
TRecordsTarget StationTarget(const QString& AsDataHome)
{
    TRecordsTarget target = LocalRecordsTarget();
    // Only the path differs from the local target. It repeats the folder and file name tarvo uses
    // below its data home, and has to follow if those change.
    target.sDatabase = AsDataHome + QStringLiteral("/velmar-tarvo-p/records.sqlite");
    return target;
}

// The upgrade records of a run check against its report: one per row, with the same outcome, and
// the image named with the SHA-256 of the whole file.
void CompareUpgradeRecords(const QMap<QString, TProvisionRecord>& ARecords,
                           const QMap<QString, QJsonObject>& ARows, const QString& AsFirmware)
{
    // A failing check in here returns from this helper alone: the test is marked as failed, but
    // the calling function goes on with its next statement.
    QFile file(AsFirmware);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString sha = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
    // QMap returns its keys sorted, so this compares the two sets of MACs whatever order the
    // modules finished in.
    QCOMPARE(ARecords.keys(), ARows.keys());
    for (const TProvisionRecord& record : ARecords) {
        const QJsonObject row = ARows.value(record.sMac);
        QCOMPARE(record.sKind, TProvisionRecord::KindUpgrade);
        QCOMPARE(record.sResult, row.value("result").toString());
        QCOMPARE(record.sError, row.value("error").toString());
        QCOMPARE(record.sLink, row.value("link").toString());
        QCOMPARE(record.sImageName, QFileInfo(AsFirmware).fileName());
        QCOMPARE(record.sImageSha256, sha);
    }
}

} // namespace

// initTestCase builds one network for the whole run and moves this process to its tool side; the
// cases then start simulators on its addresses and run tarvo against them. The network modules
// belong to the class and are stopped by cleanup, while boot loaders are local to their case. The
// cases share one folder, so names of state folders and reports must differ between them, whereas
// the profile, the firmware and the boot loader list are overwritten by each call.
class TestCliFleet : public QObject
{
    Q_OBJECT

    QString folder;
    std::unique_ptr<TestLan> lan;
    std::unique_ptr<ModuleSimulator> simulator;

    // Network modules with the switches given, their state files in a folder of their own.
    bool startModules(const QString& AName, const QStringList& AArgs, int ACount = ModuleCount,
                      const QString& AFirstIp = FirstModuleIp)
    {
        const QString states = folder + "/" + AName;
        simulator = std::make_unique<ModuleSimulator>();
        // The states folder must exist before the simulator is started with it; if it cannot be
        // made, nothing is started and the result is false.
        return QDir().mkpath(states) &&
               StartNetworkModules(
                   *lan, *simulator, states,
                   QStringList{"--udp-modules", QString::number(ACount), "--udp-base-ip", AFirstIp} + AArgs,
                   ACount);
    }

    QString stateValue(const QString& AName, int AModule, const QString& AWord) const
    {
        QFile file(folder + "/" + AName + "/" + MacOf(AModule) + ".state");
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        // With the "=" in the comparison, CH matches "CH=33" but not a longer word that begins
        // with CH. A missing file or word gives an empty string, which fails the caller's
        // comparison.
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n'))
            if (line.startsWith(AWord + "="))
                return line.mid(AWord.size() + 1);
        return QString();
    }

    // A firmware file of a random image behind the tag the boot loaders ask for.
    QString firmware(QByteArray* AImage = nullptr) const
    {
        // The image is 65536 bytes and the file four more, for the tag in front. AImage receives
        // the bytes without the tag, as that is what a boot loader is expected to hold in the end.
        // The bytes differ from call to call, so an image left from an earlier case cannot pass
        // for this one.
        QByteArray image(64 * 1024, Qt::Uninitialized);
        for (char& byte : image)
            byte = char(QRandomGenerator::global()->bounded(256));
        const QString path = folder + "/fleet.bin";
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("TRV1" + image);
        if (AImage)
            *AImage = image;
        return path;
    }

    // The first ACount boot loaders, as "MAC IP" lines.
    QString bootLoaderList(int ACount, const QString& AsFirstMac = FirstBootMac) const
    {
        const QString path = folder + "/boot-loaders.txt";
        QFile list(path);
        if (list.open(QIODevice::WriteOnly))
            for (int i = 0; i < ACount; ++i)
                list.write(QStringLiteral("%1 198.18.1.%2\n")
                               .arg(BootMacOf(i, AsFirstMac))
                               .arg(FirstBootLoader + i)
                               .toLatin1());
        return path;
    }

    // ACount boot loaders on consecutive addresses, listening once this returns true.
    bool startBootLoaders(SimulatorProcess& AProcess, int ACount, const QStringList& AArgs = {},
                          const QString& AsFirstMac = FirstBootMac)
    {
        // Just the first address and the first MAC are passed on; the simulator is told how many
        // modules to run from there. AArgs come last and add the behaviour a case wants.
        return StartBootLoaders(
            *lan, AProcess,
            QStringList{"--interface", "md0", "--ip", QStringLiteral("198.18.1.%1").arg(FirstBootLoader),
                        "--mac", AsFirstMac, "--modules", QString::number(ACount), "--timeout", "60"} +
                AArgs);
    }

    // tarvo as a station of its own: its host name in a UTS namespace of its own, and its history
    // in a data folder of its own.
    void startStation(QProcess& AProcess, const QString& AsName, const QStringList& AArgs) const
    {
        // The rest of the environment is kept, and the variable is set for the child alone, so two
        // stations can run side by side without touching this process.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", folder + "/" + AsName);
        AProcess.setProcessEnvironment(environment);
        // The name is converted beforehand and captured by value, because the modifier runs in the
        // child between fork and exec, where allocating memory is not safe.
        const QByteArray name = AsName.toLatin1();
        // The new UTS namespace confines the host name to this child; without it, both stations
        // would rename the system they share. If either call fails, _exit ends the child before
        // tarvo starts, without running exit handlers copied from this process.
        AProcess.setChildProcessModifier([name] {
            if (unshare(CLONE_NEWUTS) != 0 || sethostname(name.constData(), size_t(name.size())) != 0)
                _exit(125);
        });
        AProcess.start(QStringLiteral(TARVO_BIN_DIR "/tarvo"), AArgs);
    }

    QString profile(const QByteArray& AText) const
    {
        const QString path = folder + "/fleet.profile";
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(AText);
        return path;
    }

private slots:
    void initTestCase()
    {
        SKIP_WITHOUT_TEST_LAN();
        folder = QDir::currentPath();
        QStringList modules;
        // The network is created with the addresses of both ranges on it, though a single case
        // uses just a part of them.
        for (int i = 0; i < ModuleCount; ++i)
            modules << QStringLiteral("198.18.1.%1/24").arg(100 + i);
        for (int i = 0; i < BootLoaderAddresses; ++i)
            modules << QStringLiteral("198.18.1.%1/24").arg(FirstBootLoader + i);
        lan = std::make_unique<TestLan>(QList<TestLan::Link>{{LocalIp + "/24", modules}});
        QVERIFY2(lan->Error().isEmpty(), qPrintable(lan->Error()));
        // Everything started from here on, tarvo included, runs on the tool side.
        QVERIFY(lan->EnterTool());
    }

    void cleanup()
    {
        // Cases that start only boot loaders leave this null. cleanup also runs after a failed
        // check, so the addresses are free again for the next case.
        if (simulator)
            simulator->Stop();
        simulator.reset();
    }

    void cleanupTestCase()
    {
        // lan is still null when initTestCase ended before creating it.
        if (lan)
            lan->EnterHost();
        lan.reset();
    }

    void parallelBatchReportsEveryModuleWithItsReason()
    {
        // Three silent and two refusing modules leave 50 - 5 = 45 that succeed, which is the count
        // expected in the summary.
        const QList<int> silent{3, 17, 40};
        const QList<int> refusing{5, 30};
        QStringList args;
        for (int module : silent)
            args << "--udp-mute" << QString::number(module);
        for (int module : refusing)
            args << "--udp-refuse" << QString::number(module) + ":PWR";
        QVERIFY(startModules("parallel", args));
        // Taken before the run, so that records which earlier cases left in the same history are
        // filtered out below.
        const QDateTime began = QDateTime::currentDateTimeUtc();
        QElapsedTimer took;
        took.start();
        const CliRun run = RunTarvo({"batch", "--udp-all", "--profile", profile("CH=33\nPWR=11\n"),
                                     "--timeout", "300", "--report", folder + "/parallel.jsonl"});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains("50 module(s): 45 ok, 5 failed"), Printed(run));
        // One after the other, the silent modules alone would take four times as long.
        QVERIFY2(took.elapsed() < 15000, qPrintable(QString::number(took.elapsed())));

        const QMap<QString, QJsonObject> rows = JsonLines(folder + "/parallel.jsonl");
        QCOMPARE(rows.size(), ModuleCount);
        for (int module = 0; module < ModuleCount; ++module) {
            const QJsonObject row = rows.value(MacOf(module));
            const QString result = row.value("result").toString();
            const QString error = row.value("error").toString();
            if (silent.contains(module)) {
                QCOMPARE(result, QStringLiteral("no answer"));
                QCOMPARE(error, QStringLiteral("no answer to the config-mode handshake (\"+++\")"));
            } else if (refusing.contains(module)) {
                QCOMPARE(result, QStringLiteral("failed"));
                QCOMPARE(error, QStringLiteral("not every value was confirmed"));
                // The entries follow the order of the profile: CH is confirmed, then PWR is
                // refused. The refusal does not undo what was written before it, so the module
                // keeps CH=33.
                const QJsonArray written = row.value("written").toArray();
                QCOMPARE(written.size(), 2);
                QCOMPARE(written[0].toObject().value("result").toString(), QStringLiteral("confirmed"));
                QVERIFY(written[1].toObject().value("result").toString().startsWith("refused (ERR:-4"));
                QCOMPARE(stateValue("parallel", module, "CH"), QStringLiteral("33"));
            } else {
                QVERIFY2(result == QLatin1String("ok"), qPrintable(MacOf(module) + ": " + error));
                QCOMPARE(stateValue("parallel", module, "PWR"), QStringLiteral("11"));
            }
        }

        // Each module's record in the station's history, with the report's outcome.
        const QMap<QString, TProvisionRecord> records = RecordsByMac(LocalRecordsTarget(), began);
        QCOMPARE(records.keys(), rows.keys());
        for (const TProvisionRecord& record : records) {
            const QJsonObject row = rows.value(record.sMac);
            QCOMPARE(record.sResult, row.value("result").toString());
            QCOMPARE(record.sError, row.value("error").toString());
            QCOMPARE(record.sLink, row.value("link").toString());
            QCOMPARE(record.sTool, QStringLiteral("tarvo"));
            QCOMPARE(record.sStation, QSysInfo::machineHostName());
            // A module that never answered is still a write that was wanted, its words not sent.
            QCOMPARE(record.sKind, TProvisionRecord::KindConfig);
            // Both words of the profile are recorded even for a silent module, which is why the
            // first one can be read before the outcome is looked at.
            QCOMPARE(record.Words.size(), 2);
            QCOMPARE(record.Words[0].sWanted, QStringLiteral("33"));
            if (record.sResult == QLatin1String("no answer")) {
                QCOMPARE(record.Words[0].sOutcome, QStringLiteral("not sent"));
                // Nothing was read back from a silent module, so there is no CH to compare. The
                // refusing modules do go on to the next check, as their CH was written.
                continue;
            }
            QCOMPARE(record.After.value("CH"), QStringLiteral("33"));
        }
    }

    void interruptedBatchResumesWithTheMissingModulesOnly()
    {
        // Slow modules and two in flight, so that the run is still going when it is interrupted.
        QVERIFY(startModules("resumed", {"--late-ms", "20"}));
        const QString report = folder + "/resumed.jsonl";
        // n is the module's number in the batch, so module 0 gets ADDR 500 and module 49 gets 549.
        // A resumed run that counted only the remaining modules would hand out wrong values.
        const QString addresses = profile("ADDR={n+500}\n");
        QProcess first;
        first.start(QStringLiteral(TARVO_BIN_DIR "/tarvo"),
                    {"batch", "--udp-all", "--jobs", "2", "--profile", addresses, "--report", report});
        // Waiting for four rows makes sure there is something to skip later, while most of the
        // fifty are still to be done.
        QTRY_VERIFY_WITH_TIMEOUT(JsonLines(report).size() >= 4, 30000);
        first.terminate();
        QVERIFY(first.waitForFinished(20000));
        QCOMPARE(first.exitCode(), 128 + SIGTERM);
        // Read again after the process has ended, since more rows may have been added between the
        // poll and the signal.
        const QMap<QString, QJsonObject> done = JsonLines(report);
        QVERIFY2(done.size() < ModuleCount, "the run ended before it was interrupted");
        // A unit stopped in flight writes nothing and is done again, so passed rows are the ones
        // skipped.
        QStringList passed;
        // Rows with another result are not counted, because the resumed run has to take those
        // modules up again.
        for (const QJsonObject& row : done)
            if (row.value("result").toString() == QLatin1String("ok"))
                passed << row.value("mac").toString();
        QVERIFY(!passed.isEmpty());

        // The second run writes a report of its own, so the first one stays as the interrupted run
        // left it and both can be compared.
        const QString resumedReport = folder + "/resumed-again.jsonl";
        const CliRun run = RunTarvo(
            {"batch", "--udp-all", "--profile", addresses, "--resume", report, "--report", resumedReport});
        QVERIFY2(run.code == 0, Printed(run));
        QVERIFY2(run.err.contains(QStringLiteral("%1 module(s) done before, skipped").arg(passed.size())),
                 Printed(run));
        // With six modules passed before, this looks for "44 module(s): 44 ok, 0 failed", as arg
        // fills in both places of %1.
        QVERIFY2(run.err.contains(
                     QStringLiteral("%1 module(s): %1 ok, 0 failed").arg(ModuleCount - passed.size())),
                 Printed(run));
        const QMap<QString, QJsonObject> all = JsonLines(resumedReport);
        QCOMPARE(all.size(), ModuleCount);
        for (int module = 0; module < ModuleCount; ++module) {
            QCOMPARE(all.value(MacOf(module)).value("result").toString(), QStringLiteral("ok"));
            // Numbered as in the first run: the skipped modules keep their numbers.
            QCOMPARE(stateValue("resumed", module, "ADDR"), QString::number(500 + module));
        }
        // The modules done before were carried over, not provisioned again.
        for (const QString& mac : passed)
            QCOMPARE(all.value(mac), done.value(mac));
    }

    void upgradeOfTwentyEndsEachWithItsOwnOutcome()
    {
        // The two failing modules are picked by index. Module 4 asks for the tag TRV9 while the
        // file begins with TRV1, and module 11 does not acknowledge, so they fail at different
        // steps and must report different errors.
        constexpr int wrongTag = 4;
        constexpr int neverAcknowledges = 11;
        QByteArray image;
        const QString firmware = this->firmware(&image);
        SimulatorProcess bootLoaders;
        QVERIFY(startBootLoaders(bootLoaders, BootLoaderCount,
                                 {"--module-tag", QStringLiteral("%1=TRV9").arg(wrongTag),
                                  "--module-never-ack", QString::number(neverAcknowledges)}));

        const QDateTime began = QDateTime::currentDateTimeUtc();
        const CliRun run =
            RunTarvo({"upgrade", "--macs-from", bootLoaderList(BootLoaderCount), "--local-ip", LocalIp,
                      "--file", firmware, "--timeout", "5", "--report", folder + "/upgrade.jsonl"});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains("20 module(s): 18 ok, 2 failed"), Printed(run));
        const QMap<QString, QJsonObject> rows = JsonLines(folder + "/upgrade.jsonl");
        QCOMPARE(rows.size(), BootLoaderCount);
        for (int i = 0; i < BootLoaderCount; ++i) {
            const QJsonObject row = rows.value(BootMacOf(i));
            const QString error = row.value("error").toString();
            if (i == wrongTag)
                QCOMPARE(error, QStringLiteral("2. Verify upgrade info(Firmware does not match)"));
            else if (i == neverAcknowledges)
                QCOMPARE(error, QStringLiteral("3. Transfer the file(failure)"));
            else
                QVERIFY2(row.value("result").toString() == QLatin1String("ok"),
                         qPrintable(BootMacOf(i) + ": " + error));
        }
        // The two failures are part of this comparison: they need a record with their error just
        // like the eighteen that succeeded.
        CompareUpgradeRecords(RecordsByMac(LocalRecordsTarget(), began), rows, firmware);

        // Every other module got exactly the image, without its tag.
        const QByteArray wanted = "BOOT OK " + QByteArray::number(image.size()) + " " +
                                  QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex();
        // readAll hands out what arrived since the last call, so the output is collected over the
        // polls and counted as a whole.
        QByteArray printed;
        QTRY_VERIFY_WITH_TIMEOUT((printed += bootLoaders.Process().readAll()).count("BOOT OK") >= 18, 10000);
        for (int i = 0; i < BootLoaderCount; ++i)
            if (i != wrongTag && i != neverAcknowledges)
                QVERIFY2(printed.contains(BootMacOf(i).toLatin1() + " " + wanted), qPrintable(BootMacOf(i)));
        // The wait above is content with eighteen or more. The exact count here shows that neither
        // of the two failing modules started an image.
        QCOMPARE(printed.count("BOOT OK"), 18);
        bootLoaders.Stop();
    }

    void everyModuleInFlightIsServedAtOnce()
    {
        // Slow flash writes keep all forty transfers open together.
        QByteArray image;
        const QString firmware = this->firmware(&image);
        SimulatorProcess bootLoaders;
        QVERIFY(startBootLoaders(bootLoaders, BootLoaderAddresses, {"--ack-delay", "5"}));
        const CliRun run =
            RunTarvo({"upgrade", "--macs-from", bootLoaderList(BootLoaderAddresses), "--local-ip", LocalIp,
                      "--file", firmware, "--jobs", QString::number(BootLoaderAddresses)});
        // The number of jobs equals the number of boot loaders, so tarvo has no reason to hold
        // modules back, and a server that served fewer at once would make some of them fail.
        QVERIFY2(run.code == 0, Printed(run));
        QVERIFY2(run.err.contains(QStringLiteral("%1 module(s): %1 ok, 0 failed").arg(BootLoaderAddresses)),
                 Printed(run));
        bootLoaders.Stop();
    }

    void twoStationsAtOnceLeaveEveryRecordOnTheLineAndInTheirHistory()
    {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            QSKIP("Qt's PostgreSQL driver is not installed");
        TPostgresServer server;
        if (!server.Start())
            QSKIP(qPrintable(QStringLiteral("PostgreSQL cannot run here: ") + server.Why()));
        constexpr int upgraded = 10;
        QVERIFY(startModules("stations", {}));
        const QString image = firmware();
        SimulatorProcess bootLoaders;
        QVERIFY(startBootLoaders(bootLoaders, upgraded));

        QProcess batch;
        QProcess upgrade;
        // Both stations are started before either is waited for, so that their deliveries to the
        // server can overlap.
        startStation(batch, "station-a",
                     {"batch", "--udp-all", "--profile", profile("CH=21\n"), "--records", server.Url(),
                      "--report", folder + "/station-a.jsonl"});
        startStation(upgrade, "station-b",
                     {"upgrade", "--macs-from", bootLoaderList(upgraded), "--local-ip", LocalIp, "--file",
                      image, "--timeout", "5", "--records", server.Url(), "--report",
                      folder + "/station-b.jsonl"});
        for (QProcess* station : {&batch, &upgrade}) {
            QVERIFY(station->waitForFinished(60000));
            QVERIFY2(station->exitCode() == 0, station->readAllStandardError().constData());
        }
        bootLoaders.Stop();

        // Each history is read from the station's own data folder, apart from the shared server,
        // and later serves as the reference for what the server holds.
        const QMap<QString, TProvisionRecord> stationA = RecordsByMac(StationTarget(folder + "/station-a"));
        const QMap<QString, TProvisionRecord> stationB = RecordsByMac(StationTarget(folder + "/station-b"));
        QCOMPARE(stationA.keys(), JsonLines(folder + "/station-a.jsonl").keys());
        CompareUpgradeRecords(stationB, JsonLines(folder + "/station-b.jsonl"), image);
        for (const TProvisionRecord& record : stationA) {
            QCOMPARE(record.sStation, QStringLiteral("station-a"));
            QCOMPARE(record.sResult, TProvisionRecord::ResultOk);
            QCOMPARE(record.After.value("CH"), QStringLiteral("21"));
        }
        for (const TProvisionRecord& record : stationB)
            QCOMPARE(record.sStation, QStringLiteral("station-b"));

        // The line's database holds both stations' records, each once and as the station keeps it.
        TRecordStore line;
        QVERIFY2(line.Open(server.Target()), qPrintable(line.LastError()));
        const QList<TProvisionRecord> onLine = line.Find({}).value_or(QList<TProvisionRecord>{});
        // Counted on the list, not on a map by MAC, so a record delivered twice would show: 50
        // from the batch and 10 from the upgrade make 60.
        QCOMPARE(onLine.size(), ModuleCount + upgraded);
        for (const TProvisionRecord& record : onLine) {
            // The station named in the record decides which history it is compared with. A record
            // under the wrong name finds no counterpart there, and the comparison of the ids
            // fails.
            const TProvisionRecord kept = record.sStation == QLatin1String("station-a")
                                              ? stationA.value(record.sMac)
                                              : stationB.value(record.sMac);
            QCOMPARE(record.sId, kept.sId);
            // Comparing the JSON form covers the contents of the record beyond its id.
            QCOMPARE(record.ToJson(), kept.ToJson());
        }

        // The window's History view shows each station its own.
        for (const auto& [station, count] : {std::pair{QStringLiteral("station-a"), ModuleCount},
                                             std::pair{QStringLiteral("station-b"), upgraded}}) {
            // The view runs in this process, so the variable has to change here while it is built
            // and refreshed. It is put back before the first check, because a failing check
            // returns at once and would leave the station's folder set for later cases.
            const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
            qputenv("XDG_DATA_HOME", (folder + "/" + station).toUtf8());
            THistoryView view;
            view.show();
            view.Refresh();
            qputenv("XDG_DATA_HOME", dataHome);
            auto* table = view.findChild<QTableWidget*>("tblHistory");
            QVERIFY(table);
            QCOMPARE(table->rowCount(), count);
            for (int row = 0; row < count; ++row)
                QCOMPARE(table->item(row, 1)->text(), station);
        }
    }

    void verifiedUpgradeNamesTheVersionThatDiffers()
    {
        // Two network modules at the boot loaders' addresses, answering the search once they are
        // back; the second still reports the old version after its restart.
        QVERIFY(startModules("verified", {"--fw-version", "V2.0.0", "--udp-fw-version", "1:V1.0.2"}, 2,
                             QStringLiteral("198.18.1.%1").arg(FirstBootLoader)));
        SimulatorProcess bootLoaders;
        // The boot loaders take over the MACs of the two network modules, 02AABB000001 and
        // 02AABB000002, so that tarvo finds the same modules again when it asks for their version
        // after the transfer.
        QVERIFY(startBootLoaders(bootLoaders, 2, {}, MacOf(0)));
        const CliRun run = RunTarvo({"upgrade", "--macs-from", bootLoaderList(2, MacOf(0)), "--local-ip",
                                     LocalIp, "--file", firmware(), "--timeout", "5", "--verify-version",
                                     "V2.0.0", "--report", folder + "/verified.jsonl"});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains("2 module(s): 1 ok, 1 failed"), Printed(run));
        const QMap<QString, QJsonObject> rows = JsonLines(folder + "/verified.jsonl");
        QCOMPARE(rows.value(MacOf(0)).value("result").toString(), QStringLiteral("ok"));
        QCOMPARE(rows.value(MacOf(0)).value("version").toString(), QStringLiteral("V2.0.0"));
        // A completed transfer is not enough: the differing version turns the result into a
        // failure, and the row still names the version that was found.
        QCOMPARE(rows.value(MacOf(1)).value("result").toString(), QStringLiteral("failed"));
        QCOMPARE(rows.value(MacOf(1)).value("error").toString(),
                 QStringLiteral("transferred, but the module reports version V1.0.2, not V2.0.0"));
        QCOMPARE(rows.value(MacOf(1)).value("version").toString(), QStringLiteral("V1.0.2"));
        bootLoaders.Stop();
    }
};

// The History view is a widget and needs a QApplication, which the guiless main of the other
// command-line tests does not create.
QTEST_MAIN(TestCliFleet)
#include "tst_CliFleet.moc"
