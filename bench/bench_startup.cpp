// The whole program against a bare Qt main window, both started as processes in turns: the time
// from starting the process to its first painted frame (also against the bare window showing one
// line of text, which separates what any window with text pays), and, while it idles with its
// serial port open on the module simulator, the CPU it takes and its resident memory. The program
// is a copy of Velmar_Tarvo_P (its own main(), beside its plug-ins) with a probe linked in
// (StartupProbe.cpp).
//
//   bench_startup [rounds=7] [idle-seconds=10]
#include "BenchFigure.h"
#include "ModuleSimulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Holds what one child process reported: the time at which its PAINTED line was read, and its
// other output lines for ReadIdle to parse. PaintedMs stays negative when that line never came,
// and main tests for a positive value before it prints a ratio.
struct TProbeRun
{
    double PaintedMs = -1; // from the start of the process
    QList<QByteArray> Lines;
};

// Figures from one IDLE line. The -1 defaults survive when the child printed no such line, and
// main leaves out the memory ratio when the bare window's value is not positive.
struct TIdle
{
    double CpuPercent = -1;
    double ResidentMiB = -1;
    int PortsOpen = 0;
};

// Starts the program in AFolder and reads its standard output line by line until it ends or
// ATimeoutMs is over. The paint time is taken on this side when the line is read, so it covers
// process creation, loading and the trip through the pipe. Error output goes straight to our own
// stderr and is not collected.
TProbeRun RunProbe(const QString& AProgram, const QStringList& AArguments, const QString& AFolder,
                   int ATimeoutMs)
{
    TProbeRun run;
    QProcess process;
    process.setWorkingDirectory(AFolder);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    // Started before the process is, so that creating it counts towards the paint time.
    clock.start();
    process.start(AProgram, AArguments);
    // Lines may still be buffered after the process has ended, so the loop also runs while one can
    // be read; otherwise the last output, such as the IDLE line, could be lost.
    while (process.state() != QProcess::NotRunning || process.canReadLine()) {
        // The wait is skipped when a line is ready. Its 20 ms limit brings a silent child back to
        // the timeout check below.
        if (!process.canReadLine())
            process.waitForReadyRead(20);
        while (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            // The first PAINTED line alone sets the time; a repeated one would land in Lines.
            if (line == "PAINTED" && run.PaintedMs < 0)
                run.PaintedMs = clock.nsecsElapsed() / 1e6;
            else
                run.Lines << line;
        }
        // A child that overruns is killed, and the run keeps what it has delivered so far.
        if (clock.elapsed() > ATimeoutMs) {
            std::fprintf(stderr, "%s did not end in time\n", qPrintable(AProgram));
            process.kill();
            break;
        }
    }
    process.waitForFinished(5000);
    return run;
}

// Expects five fields separated by single spaces: the word IDLE, CPU time, elapsed time in the
// same unit, resident KiB and open ports. "IDLE 25 10000 51200 1" gives 0.25 %, 50 MiB and one
// port. Other lines are passed over, and a later IDLE line would replace an earlier one.
TIdle ReadIdle(const TProbeRun& ARun)
{
    TIdle idle;
    for (const QByteArray& line : ARun.Lines) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 5 && fields[0] == "IDLE") {
            // The lower bound of 1 keeps a zero or unreadable elapsed time from dividing by zero.
            idle.CpuPercent = 100.0 * fields[1].toDouble() / qMax(1.0, fields[2].toDouble());
            idle.ResidentMiB = fields[3].toDouble() / 1024;
            idle.PortsOpen = fields[4].toInt();
        }
    }
    return idle;
}

// Sorts its own copy, so the caller's order stays. Seven values give index 3, the fourth smallest;
// an even count gives the upper of the two middle ones.
double Median(std::vector<double> AValues)
{
    std::sort(AValues.begin(), AValues.end());
    return AValues.empty() ? -1 : AValues[AValues.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    // atoi answers 0 for text that is not a number, which the lower bound turns into 1.
    const int idleSeconds = argc > 2 ? std::max(1, atoi(argv[2])) : 10;
    // The children inherit this environment, so all of them draw on the same platform; a value set
    // by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString bin = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/");
    const QString program = bin + QStringLiteral("startup_probe_program");
    const QString bare = bin + QStringLiteral("startup_probe_bare");
    if (!QFile::exists(program) || !QFile::exists(bare)) {
        std::fprintf(stderr, "bench_startup: the probe programs are missing in %s\n", qPrintable(bin));
        return 1;
    }
    // Working directory of every probe run, so files written by one start are there for the next.
    // It is removed when main returns.
    QTemporaryDir folder;
    const int timeoutMs = 30000;

    // Warm-up: the page cache, and the program's first start writes its language file.
    RunProbe(program, {}, folder.path(), timeoutMs);
    RunProbe(bare, {}, folder.path(), timeoutMs);
    const QStringList withText{QStringLiteral("--with-text")};
    std::vector<double> ours, peer, peerText;
    std::printf("start-up to the first painted frame, %d rounds, platform %s\n", rounds,
                qgetenv("QT_QPA_PLATFORM").constData());
    std::printf("%6s %12s %16s %12s\n", "round", "bare ms", "bare+text ms", "program ms");
    // The three contenders take turns within a round, so a slow drift in the machine's load falls
    // on all of them alike.
    for (int round = 1; round <= rounds; ++round) {
        peer.push_back(RunProbe(bare, {}, folder.path(), timeoutMs).PaintedMs);
        peerText.push_back(RunProbe(bare, withText, folder.path(), timeoutMs).PaintedMs);
        ours.push_back(RunProbe(program, {}, folder.path(), timeoutMs).PaintedMs);
        std::printf("%6d %12.1f %16.1f %12.1f\n", round, peer.back(), peerText.back(), ours.back());
    }
    const double oursMs = Median(ours), peerMs = Median(peer), peerTextMs = Median(peerText);
    PrintFigure(QStringLiteral("start-up to first painted window (median of %1)").arg(rounds),
                Fixed(oursMs, 1) + QStringLiteral(" ms"),
                Fixed(peerMs, 1) + QStringLiteral(" ms (bare window)"),
                oursMs > 0 && peerMs > 0 ? Ratio(oursMs / peerMs) : QString(), QStringLiteral("<= 1.50x"));
    PrintFigure(QStringLiteral("start-up, against a bare window with one line of text"),
                Fixed(oursMs, 1) + QStringLiteral(" ms"),
                Fixed(peerTextMs, 1) + QStringLiteral(" ms (bare window with text)"),
                oursMs > 0 && peerTextMs > 0 ? Ratio(oursMs / peerTextMs) : QString(),
                QStringLiteral("figure only"));

    // Started only after the start-up timing, so it takes no CPU from those runs. It has to live
    // until the idle run with the open port is over.
    ModuleSimulator simulator;
    if (!simulator.Start(folder.path())) {
        std::fprintf(stderr, "bench_startup: the module simulator did not start\n");
        return 1;
    }
    {
        // The inner scope closes the file, and so flushes it, before the program starts in the
        // same folder.
        QFile softCfg(folder.filePath(QStringLiteral("SoftCfg.ini")));
        softCfg.open(QIODevice::WriteOnly);
        softCfg.write("[dxBarComboCommName]\nText=" + simulator.PortPath().toLocal8Bit() + "\n");
    }
    const QString idleArgument = QStringLiteral("--probe-idle=%1").arg(idleSeconds);
    // Leaves 30 s for start and exit on top of the idle time: 10 s of idling gives 40,000 ms. The
    // fixed timeout above would cut off an idle time of 30 s or more.
    const int idleTimeoutMs = (idleSeconds + 30) * 1000;
    const TIdle oursIdle = ReadIdle(
        RunProbe(program, {idleArgument, QStringLiteral("--probe-open-port")}, folder.path(), idleTimeoutMs));
    const TIdle peerIdle = ReadIdle(RunProbe(bare, {idleArgument}, folder.path(), idleTimeoutMs));
    std::printf(
        "idle for %d s: program %.3f %% CPU, %.1f MiB, %d port(s) open; bare window %.3f %% CPU, %.1f MiB\n",
        idleSeconds, oursIdle.CpuPercent, oursIdle.ResidentMiB, oursIdle.PortsOpen, peerIdle.CpuPercent,
        peerIdle.ResidentMiB);
    // Without an open port the CPU figure would describe a different case, so a text takes its
    // place.
    PrintFigure(QStringLiteral("idle CPU, window with open serial port (%1 s)").arg(idleSeconds),
                oursIdle.PortsOpen > 0 ? Fixed(oursIdle.CpuPercent, 3) + QStringLiteral(" % of a core")
                                       : QStringLiteral("port did not open"),
                Fixed(peerIdle.CpuPercent, 3) + QStringLiteral(" % (bare window)"), QString(),
                QStringLiteral("< 1 %"));
    PrintFigure(QStringLiteral("resident memory at idle"),
                Fixed(oursIdle.ResidentMiB, 1) + QStringLiteral(" MiB"),
                Fixed(peerIdle.ResidentMiB, 1) + QStringLiteral(" MiB (bare window)"),
                peerIdle.ResidentMiB > 0 ? Ratio(oursIdle.ResidentMiB / peerIdle.ResidentMiB) : QString(),
                QStringLiteral("figure only"));
    return 0;
}
