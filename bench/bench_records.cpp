// What recording costs a provisioning run: tarvo writing one value to a simulated serial module, and
// beside it what keeping that run's record costs the program (opening the station's file, keeping the
// record with a full sync, closing), measured in the same run. Then a batch over fifty simulated
// network modules in a test network, run in turns with its records kept, with none kept, and, where
// PostgreSQL runs, with them also delivered to a line's server.
#include "BenchFigure.h"
#include "PostgresServer.h"
#include "SimulatorProcess.h"
#include "TestLan.h"
#include "uRecordWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <vector>

namespace {

constexpr int Runs = 7;
constexpr int BatchRuns = 9; // the median of nine rides out a slow disk sync or two
constexpr int NetworkModules = 50;
const QString ToolIp = QStringLiteral("198.18.1.1");

double Median(std::vector<double> AValues)
{
    std::sort(AValues.begin(), AValues.end());
    return AValues[AValues.size() / 2];
}

QString Bin()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/");
}

// The wall time of one tarvo batch in ms, its station's records in the folder of AsDataHome; -1
// when it failed.
double BatchMs(const QStringList& AArgs, const QString& AsDataHome)
{
    QProcess tarvo;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), AsDataHome);
    tarvo.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    tarvo.start(Bin() + QStringLiteral("tarvo"), AArgs);
    if (!tarvo.waitForFinished(120000) || tarvo.exitStatus() != QProcess::NormalExit ||
        tarvo.exitCode() != 0) {
        std::printf("tarvo batch failed: %s\n", tarvo.readAllStandardError().constData());
        return -1;
    }
    return clock.nsecsElapsed() / 1e6;
}

void BenchNetworkBatch(const QString& AFolder)
{
    const QString what = QStringLiteral("records: network batch of %1 modules, kept in the %2 / none kept");
    const QString why = TestLan::Unavailable();
    if (!why.isEmpty()) {
        std::printf("network batch skipped: %s\n", qPrintable(why));
        return;
    }
    QStringList cidrs;
    for (int i = 0; i < NetworkModules; ++i)
        cidrs << QStringLiteral("198.18.1.%1/24").arg(10 + i);
    TestLan lan({{ToolIp + QStringLiteral("/24"), cidrs}});
    if (!lan.Error().isEmpty()) {
        std::printf("test network failed: %s\n", qPrintable(lan.Error()));
        return;
    }
    SimulatorProcess simulator;
    lan.EnterModules();
    simulator.Start(Bin() + QStringLiteral("tarvo-modsim"),
                    {"--udp-modules", QString::number(NetworkModules), "--udp-base-ip", "198.18.1.10",
                     "--state-dir", AFolder});
    lan.EnterTool();
    simulator.AwaitLines("UDP ", NetworkModules, 30000);
    QFile profile(AFolder + QStringLiteral("/batch.profile"));
    profile.open(QIODevice::WriteOnly);
    profile.write("CH={n+20}\nPWR=11\n");
    profile.close();
    const QStringList batch{
        "batch",     "--udp-all",       "--all", "--jobs", QString::number(NetworkModules),
        "--profile", profile.fileName()};

    TPostgresServer server;
    const bool line = QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")) && server.Start();
    if (!line)
        std::printf("line server skipped: %s\n", qPrintable(server.Why()));
    // Without records: the station's folder cannot be made, so the writer keeps nothing.
    const QString nowhere = QStringLiteral("/dev/null/records");
    std::vector<double> without, kept, delivered;
    for (int i = 0; i < BatchRuns; ++i) {
        without.push_back(BatchMs(batch, nowhere));
        kept.push_back(BatchMs(batch, AFolder + QStringLiteral("/station")));
        if (line)
            delivered.push_back(BatchMs(batch + QStringList{"--records", server.Url()},
                                        AFolder + QStringLiteral("/line-station")));
    }
    simulator.Stop();
    lan.EnterHost();

    const auto share = [&](const QString& AHow, const std::vector<double>& AWith) {
        const bool failed = std::count(AWith.begin(), AWith.end(), -1.0) > 0 ||
                            std::count(without.begin(), without.end(), -1.0) > 0;
        if (failed) {
            PrintFigure(what.arg(NetworkModules).arg(AHow), QStringLiteral("failed"), QString(), QString(),
                        QStringLiteral("< 5 %"));
            return;
        }
        const double base = Median(without);
        const double with = Median(AWith);
        // Each round runs the kinds back to back: the difference within a round is free of the
        // machine's slower and faster phases, which move them all alike.
        std::vector<double> added;
        for (size_t i = 0; i < AWith.size(); ++i)
            added.push_back(AWith[i] - without[i]);
        const double share = 100.0 * Median(added) / base;
        PrintFigure(what.arg(NetworkModules).arg(AHow), Fixed(with, 0) + QStringLiteral(" ms"),
                    Fixed(base, 0) + QStringLiteral(" ms"),
                    QStringLiteral("%1%2 %").arg(share >= 0 ? "+" : "").arg(Fixed(share, 2)),
                    QStringLiteral("< 5 %"));
    };
    share(QStringLiteral("station file"), kept);
    if (line)
        share(QStringLiteral("station file and the line's server"), delivered);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    const QString bin = Bin();
    const QString link = dir.filePath("tty");
    SimulatorProcess simulator;
    simulator.Start(bin + QStringLiteral("tarvo-modsim"), {"--link", link, "--state", dir.filePath("state")});
    for (int i = 0; i < 100 && !QFileInfo::exists(link); ++i)
        QThread::msleep(20);
    if (!QFileInfo::exists(link)) {
        std::fprintf(stderr, "the module simulator did not start\n");
        return 1;
    }

    std::vector<double> writes;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        QProcess tarvo;
        tarvo.start(bin + QStringLiteral("tarvo"),
                    {"write", "--port", link, QStringLiteral("CH=%1").arg(10 + i)});
        if (!tarvo.waitForFinished(60000) || tarvo.exitCode() != 0) {
            std::fprintf(stderr, "tarvo write failed: %s\n", tarvo.readAllStandardError().constData());
            return 1;
        }
        writes.push_back(clock.nsecsElapsed() / 1e6);
    }

    std::vector<double> recordings;
    std::vector<double> handOvers;
    for (int i = 0; i < Runs * 3; ++i) {
        TProvisionRecord record =
            TProvisionRecord::Started(TProvisionRecord::KindConfig, QStringLiteral("bench"));
        record.sResult = TProvisionRecord::ResultOk;
        record.Words.append({"CH", "20", "21", "21", "confirmed"});
        QElapsedTimer clock;
        clock.start();
        {
            TRecordWriter writer(LocalRecordsTarget(), std::nullopt);
            QElapsedTimer handOver;
            handOver.start();
            writer.Write(record);
            handOvers.push_back(handOver.nsecsElapsed() / 1e3);
        }
        recordings.push_back(clock.nsecsElapsed() / 1e6);
    }
    simulator.Stop();

    const double write = Median(writes);
    const double recording = Median(recordings);
    PrintFigure(QStringLiteral("records: tarvo write of one value, serial, with its record (ms)"),
                Fixed(write, 1), QString(), QString(), QString());
    PrintFigure(QStringLiteral("records: keeping one record in the station file (ms)"), Fixed(recording, 2),
                QString(), QString(), QString());
    PrintFigure(QStringLiteral("records: handing a record to the writer thread (us)"),
                Fixed(Median(handOvers), 1), QString(), QString(), QString());
    PrintFigure(QStringLiteral("records: recording's share of the write's wall time"),
                Fixed(100.0 * recording / (write - recording), 2) + QStringLiteral(" %"), QString(),
                QString(), QStringLiteral("< 5 %"));
    BenchNetworkBatch(dir.path());
    return 0;
}
