/*
 * Runs stm32flash as a child process and blocks until it ends, passing complete output lines to
 * the callback and collecting them in the result.
 */
#include "Stm32FlashProcess.h"

#include "Stm32FlashOutput.h"

#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <csignal>
#include <sys/prctl.h>

namespace {

constexpr int StartWaitMs = 10000;
constexpr int ReadWaitMs = 100;

} // namespace

QString Stm32FlashProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("stm32flash"));
}

TrStm32FlashRun RunStm32Flash(const QString& AsProgram, const QStringList& AArguments,
                              const std::function<void(const QString&)>& AOnLine)
{
    // An exit code of -1 remains when the program does not start, and also stands for a crash.
    TrStm32FlashRun run{false, -1, {}};
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Runs in the child before the program is executed; the kernel then sends SIGTERM when the
    // thread that started it ends.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process.start(AsProgram, AArguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(StartWaitMs)) {
        run.lines << process.errorString();
        return run;
    }
    run.started = true;
    // A line is complete at its line end; progress ends its lines with a carriage return.
    QString pending;
    // Without a line end both searches give -1, so end is 0 and the text waits in pending;
    // "ab\rcd" hands on "ab" and keeps "cd".
    const auto take = [&](bool AbAll) {
        pending += QString::fromLocal8Bit(process.readAll());
        const qsizetype end =
            AbAll ? pending.size()
                  : std::max(pending.lastIndexOf(QLatin1Char('\r')), pending.lastIndexOf(QLatin1Char('\n'))) +
                        1;
        for (const QString& line : OutputLines(pending.left(end))) {
            run.lines << line;
            AOnLine(line);
        }
        pending.remove(0, end);
    };
    while (process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(ReadWaitMs);
        take(false);
    }
    // Collects output left after the exit, including a last line without a line end.
    take(true);
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}
