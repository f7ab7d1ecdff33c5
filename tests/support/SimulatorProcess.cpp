/*
 * Runs a simulator as a child process and reads its standard output line by line, each wait
 * bounded by a deadline. Its error output goes straight to the test's own.
 */
#include "SimulatorProcess.h"

#include <QDeadlineTimer>

SimulatorProcess::~SimulatorProcess()
{
    Stop();
}

QString SimulatorProcess::BuiltProgram(const QString& AsName)
{
    return QStringLiteral(TARVO_BIN_DIR "/") + AsName;
}

bool SimulatorProcess::Start(const QString& AsProgram, const QStringList& AArguments,
                             const QStringList& APrefix)
{
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The first element becomes the program: with the prefix "ip netns exec NS" that is "ip", and
    // the simulator's path is one of its arguments.
    const QStringList command =
        APrefix + QStringList{AsProgram, QStringLiteral("--stdin-lifeline")} + AArguments;
    FProcess.start(command.first(), command.mid(1));
    return FProcess.waitForStarted(5000);
}

QByteArray SimulatorProcess::ReadLine(int AiWaitMs)
{
    const QDeadlineTimer deadline(AiWaitMs);
    while (!FProcess.canReadLine() && !deadline.hasExpired() && IsRunning())
        FProcess.waitForReadyRead(50);
    return FProcess.readLine().trimmed();
}

bool SimulatorProcess::AwaitLines(const QByteArray& AStart, int ACount, int AiWaitMs)
{
    const QDeadlineTimer deadline(AiWaitMs);
    // Each read gets only the time left, so the whole wait stays near AiWaitMs. Lines that do not
    // match are consumed too.
    while (ACount > 0 && !deadline.hasExpired() && IsRunning())
        ACount -= ReadLine(int(deadline.remainingTime())).startsWith(AStart) ? 1 : 0;
    return ACount <= 0;
}

void SimulatorProcess::Stop()
{
    if (!IsRunning())
        return;
    FProcess.terminate();
    if (!FProcess.waitForFinished(5000))
        FProcess.kill();
    // After a kill this collects the ended process, so that QProcess is not destroyed while still
    // running.
    FProcess.waitForFinished(1000);
}
