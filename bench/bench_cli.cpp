// tarvo read and write against a simulated module on a pseudo-terminal, against the module's own
// time: the time it takes to answer every command tarvo sends (its answer delay times the answers,
// counted in tarvo's log) and, for a write, its restart after AT+Z. Median of five runs each.
#include "BenchFigure.h"
#include "SimulatorProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>

namespace {

constexpr int AnswerMs = 20;
constexpr int RestartMs = 300;
constexpr int Runs = 5;

QString Bin(const QString& AName)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/") + AName;
}

struct TRun
{
    double seconds = 0;
    double ownSeconds = 0;
};

// One tarvo command with its log; the module's own time from the answers the log shows.
bool RunTarvo(const QStringList& AArgs, bool AbRestarts, TRun* ARun)
{
    QProcess tarvo;
    QElapsedTimer took;
    took.start();
    tarvo.start(Bin(QStringLiteral("tarvo")), AArgs + QStringList{QStringLiteral("-v")});
    if (!tarvo.waitForFinished(120000) || tarvo.exitCode() != 0) {
        std::printf("tarvo %s failed:\n%s\n", qPrintable(AArgs.join(u' ')),
                    tarvo.readAllStandardError().constData());
        return false;
    }
    ARun->seconds = double(took.nsecsElapsed()) / 1e9;
    const int answers = int(tarvo.readAllStandardError().count("[Rx <-]"));
    ARun->ownSeconds = (answers * AnswerMs + (AbRestarts ? RestartMs : 0)) / 1000.0;
    return true;
}

void Report(const QString& AWhat, QList<TRun> ARuns)
{
    std::sort(ARuns.begin(), ARuns.end(), [](const TRun& a, const TRun& b) { return a.seconds < b.seconds; });
    const TRun median = ARuns[ARuns.size() / 2];
    const double reach = 1.2 * median.ownSeconds + 0.3;
    PrintFigure(AWhat, Fixed(median.seconds, 2) + QStringLiteral(" s"),
                Fixed(median.ownSeconds, 2) + QStringLiteral(" s (module's own time)"),
                Ratio(median.seconds / median.ownSeconds),
                QStringLiteral("<= %1 s (1.2x + 0.3 s)").arg(Fixed(reach, 2)));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString port = folder.filePath(QStringLiteral("module"));
    SimulatorProcess simulator;
    if (!simulator.Start(Bin(QStringLiteral("tarvo-modsim")),
                         {"--link", port, "--state", folder.filePath(QStringLiteral("module.state")),
                          "--late-ms", QString::number(AnswerMs), "--restart-ms",
                          QString::number(RestartMs)}) ||
        simulator.ReadLine().isEmpty()) {
        std::printf("the module simulator did not start\n");
        return 1;
    }

    QList<TRun> reads;
    QList<TRun> writes;
    for (int i = 0; i < Runs; ++i) {
        TRun run;
        if (!RunTarvo({"read", "--port", port}, false, &run))
            return 1;
        reads << run;
        // Another channel each time, so that every run writes and restarts.
        if (!RunTarvo({"write", "--port", port, QStringLiteral("CH=%1").arg(10 + i), "PWR=15"}, true, &run))
            return 1;
        writes << run;
    }
    const QString module = QStringLiteral("module answering in %1 ms").arg(AnswerMs);
    Report(QStringLiteral("tarvo read, %1 (median of %2)").arg(module).arg(Runs), reads);
    Report(QStringLiteral("tarvo write of two values, %1, restart %2 ms (median of %3)")
               .arg(module)
               .arg(RestartMs)
               .arg(Runs),
           writes);
    return 0;
}
