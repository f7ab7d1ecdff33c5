// Fleet work in a test network: a batch write of two values with read-back on 100 simulated network
// modules against the same batch on one module alone, and the upgrade of 20 simulated boot loaders
// with a 256 KiB image against one alone (wall time, and tarvo's CPU time per byte served).
#include "BenchFigure.h"
#include "SimulatorProcess.h"
#include "TestLan.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <sys/resource.h>

namespace {

const QString ToolIp = QStringLiteral("198.18.1.1");
constexpr int ModuleCount = 100;
constexpr int BootLoaderCount = 20;
constexpr int ImageSize = 256 * 1024;
constexpr int FirstBootLoader = 200;
constexpr int LonePort = 48898;
const QString LoneIp = QStringLiteral("198.18.1.250");

// The path starts from the benchmark's own executable, so the working directory does not matter.
QString Bin(const QString& AName)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/") + AName;
}

// RUSAGE_CHILDREN counts children that have ended and been waited for. A simulator still running
// adds nothing, so the difference of two readings around a tarvo run is tarvo's CPU time.
double ChildCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The times are filled in even when ok is false, so look at ok before using them in a ratio.
struct TRun
{
    bool ok = false;
    double seconds = 0;
    double cpuSeconds = 0;
    QString output;
};

// tarvo with the arguments: wall time and the CPU time it used.
TRun Tarvo(const QStringList& AArgs)
{
    QProcess tarvo;
    tarvo.setProcessChannelMode(QProcess::MergedChannels);
    const double cpuBefore = ChildCpuSeconds();
    QElapsedTimer took;
    took.start();
    tarvo.start(Bin(QStringLiteral("tarvo")), AArgs);
    const bool ended = tarvo.waitForFinished(300000);
    TRun run;
    run.seconds = double(took.nsecsElapsed()) / 1e9;
    // Read after waitForFinished, because the CPU time of a child is added to the total once it
    // has been reaped.
    run.cpuSeconds = ChildCpuSeconds() - cpuBefore;
    // The exit code has a meaning only after a normal exit, so a crash is ruled out first.
    run.ok = ended && tarvo.exitStatus() == QProcess::NormalExit && tarvo.exitCode() == 0;
    run.output = QString::fromUtf8(tarvo.readAll());
    if (!run.ok)
        std::printf("tarvo %s failed:\n%s\n", qPrintable(AArgs.join(u' ')), qPrintable(run.output));
    return run;
}

void BenchBatch(TestLan& ALan, const QString& AFolder)
{
    const QString what = QStringLiteral("batch write+verify, %1 network modules / one").arg(ModuleCount);
    // The lone module answers on a port of its own, so that both batches search the same way and wait
    // the same search window.
    SimulatorProcess simulator;
    SimulatorProcess lone;
    // A process stays on the side of the test network that was entered when it started. Both
    // simulators therefore start here, before EnterTool switches sides for the tarvo runs.
    ALan.EnterModules();
    simulator.Start(Bin(QStringLiteral("tarvo-modsim")),
                    {"--udp-modules", QString::number(ModuleCount), "--udp-base-ip", "198.18.1.10",
                     "--state-dir", AFolder});
    // The lone module keeps its state in a folder of its own, apart from the hundred modules'
    // state.
    QDir(AFolder).mkpath(QStringLiteral("lone"));
    lone.Start(Bin(QStringLiteral("tarvo-modsim")),
               {"--udp-modules", "1", "--udp-base-ip", LoneIp, "--udp-port", QString::number(LonePort),
                "--state-dir", AFolder + QStringLiteral("/lone")});
    ALan.EnterTool();
    // tarvo must not search before the modules have reported themselves, or the batch would miss
    // some and time less work.
    simulator.AwaitLines("UDP ", ModuleCount, 30000);
    lone.ReadLine();
    QFile profile(AFolder + QStringLiteral("/two.profile"));
    profile.open(QIODevice::WriteOnly);
    profile.write("CH={n+20}\nPWR=11\n");
    // Closing writes out QFile's buffer, so tarvo reads the whole profile.
    profile.close();
    const TRun one = Tarvo({"batch", "--udp-all", "--all", "--udp-port", QString::number(LonePort),
                            "--profile", profile.fileName()});
    // Every module in flight at once.
    const TRun all = Tarvo({"batch", "--udp-all", "--all", "--jobs", QString::number(ModuleCount),
                            "--profile", profile.fileName()});
    simulator.Stop();
    lone.Stop();
    if (!one.ok || !all.ok) {
        PrintFigure(what, QStringLiteral("failed"), QString(), QString(), QStringLiteral("<= 2x"));
        return;
    }
    // For example, 3.00 s for all against 2.00 s for one prints 1.50x. The reach is text for the
    // table and is not compared here.
    PrintFigure(what, Fixed(all.seconds, 2) + QStringLiteral(" s"),
                Fixed(one.seconds, 2) + QStringLiteral(" s"), Ratio(all.seconds / one.seconds),
                QStringLiteral("<= 2x"));
}

// The boot loaders' results: how many received exactly AImage.
int ExactImages(const QByteArray& APrinted, const QByteArray& AImage)
{
    // Size and SHA-256 must both match, so an image of the right length with one wrong byte is not
    // counted. The size is that of AImage, 262144 here.
    const QByteArray wanted = "BOOT OK " + QByteArray::number(AImage.size()) + " " +
                              QCryptographicHash::hash(AImage, QCryptographicHash::Sha256).toHex();
    return int(APrinted.count(wanted));
}

// Runs one upgrade of ACount boot loaders and returns tarvo's side of it; the loaders' own verdict
// goes into AExact, also when tarvo failed.
TRun Upgrade(TestLan& ALan, const QString& AFolder, int ACount, const QString& AFirmware,
             const QByteArray& AImage, int* AExact)
{
    SimulatorProcess loaders;
    ALan.EnterModules();
    loaders.Start(Bin(QStringLiteral("tarvo-bootsim")),
                  {"--interface", "md0", "--ip", QStringLiteral("198.18.1.%1").arg(FirstBootLoader), "--mac",
                   "0A1B2C3D4E00", "--modules", QString::number(ACount), "--timeout", "120"});
    ALan.EnterTool();
    loaders.ReadLine();
    QFile list(AFolder + QStringLiteral("/loaders.txt"));
    list.open(QIODevice::WriteOnly);
    for (int i = 0; i < ACount; ++i)
        list.write(QStringLiteral("0A1B2C3D4E%1 198.18.1.%2\n")
                       .arg(i, 2, 16, QLatin1Char('0'))
                       .arg(FirstBootLoader + i)
                       .toUpper()
                       .toLatin1());
    list.close();
    TRun run = Tarvo({"upgrade", "--macs-from", list.fileName(), "--local-ip", ToolIp, "--file", AFirmware});
    // The loaders get up to ten seconds to end by themselves, so that their last results are in
    // the output before it is read. They are reaped after Tarvo has taken its CPU reading, which
    // keeps their time out of the figure.
    loaders.Process().waitForFinished(10000);
    *AExact = ExactImages(loaders.Process().readAll(), AImage);
    loaders.Stop();
    return run;
}

void BenchUpgrade(TestLan& ALan, const QString& AFolder)
{
    const QString what = QStringLiteral("upgrade of %1 modules, 256 KiB / one").arg(BootLoaderCount);
    QByteArray image(ImageSize, Qt::Uninitialized);
    // The buffer starts uninitialized, so every byte is set here. Both upgrades send this same
    // image.
    for (char& byte : image)
        byte = char(QRandomGenerator::global()->bounded(256));
    const QString firmware = AFolder + QStringLiteral("/fw.bin");
    QFile file(firmware);
    file.open(QIODevice::WriteOnly);
    // The file is four bytes longer than the image, 262148 against 262144. The loaders' results
    // are compared with the image without this header.
    file.write("TRV1" + image);
    file.close();
    int exactOne = 0;
    int exactAll = 0;
    const TRun one = Upgrade(ALan, AFolder, 1, firmware, image, &exactOne);
    const TRun all = Upgrade(ALan, AFolder, BootLoaderCount, firmware, image, &exactAll);
    std::printf("exact images: %d of 1, %d of %d\n", exactOne, exactAll, BootLoaderCount);
    // A clean exit of tarvo is not enough: the loaders must also have confirmed as many exact
    // images as there were modules.
    if (!one.ok || !all.ok || exactOne != 1 || exactAll != BootLoaderCount) {
        PrintFigure(what, QStringLiteral("failed"), QString(), QString(), QStringLiteral("<= 3x"));
        return;
    }
    PrintFigure(what, Fixed(all.seconds, 2) + QStringLiteral(" s"),
                Fixed(one.seconds, 2) + QStringLiteral(" s"), Ratio(all.seconds / one.seconds),
                QStringLiteral("<= 3x"));
    // CPU nanoseconds per image byte delivered. With 0.05 s for one module this is 190.7 ns; 0.5 s
    // for twenty, over 5242880 bytes, is 95.4 ns, a ratio of 0.50x. Start-up cost is spread over
    // twenty times the bytes in the second case.
    const double perByteOne = one.cpuSeconds * 1e9 / ImageSize;
    const double perByteAll = all.cpuSeconds * 1e9 / (double(ImageSize) * BootLoaderCount);
    PrintFigure(QStringLiteral("upgrade CPU per byte served, %1 modules / one").arg(BootLoaderCount),
                Fixed(perByteAll, 1) + QStringLiteral(" ns"), Fixed(perByteOne, 1) + QStringLiteral(" ns"),
                Ratio(perByteAll / perByteOne), QStringLiteral("<= 1x"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A machine that cannot set up the test network skips the benchmark with exit code 0, unlike a
    // network that fails while being built, which returns 1.
    const QString why = TestLan::Unavailable();
    if (!why.isEmpty()) {
        std::printf("bench_fleet skipped: %s\n", qPrintable(why));
        return 0;
    }
    // One network serves both cases, so it gets all 121 module addresses up front: 100 modules, 20
    // boot loaders and the lone module.
    QStringList cidrs;
    for (int i = 0; i < ModuleCount; ++i)
        cidrs << QStringLiteral("198.18.1.%1/24").arg(10 + i);
    for (int i = 0; i < BootLoaderCount; ++i)
        cidrs << QStringLiteral("198.18.1.%1/24").arg(FirstBootLoader + i);
    cidrs << LoneIp + QStringLiteral("/24");
    TestLan lan({{ToolIp + QStringLiteral("/24"), cidrs}});
    if (!lan.Error().isEmpty()) {
        std::printf("test network failed: %s\n", qPrintable(lan.Error()));
        return 1;
    }
    QTemporaryDir folder;
    // "batch" or "upgrade" runs that case alone, as when profiling it.
    const QString only = app.arguments().value(1);
    // Each case is skipped only when the other is named, so without an argument both run, the
    // batch first.
    if (only != QLatin1String("upgrade"))
        BenchBatch(lan, folder.path());
    if (only != QLatin1String("batch"))
        BenchUpgrade(lan, folder.path());
    lan.EnterHost();
    return 0;
}
