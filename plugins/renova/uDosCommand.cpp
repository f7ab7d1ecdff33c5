/*
 * Drives one QProcess: its output signal feeds a pending buffer that is cut into line events,
 * while a repeating timer compares two clocks with the limits. A started run ends in
 * ProcessFinished, which reads the remaining output and only then raises OnTerminated, with the
 * reason stored beforehand in FeEnd. Command and folder have to be set before Execute.
 */
#include "uDosCommand.h"

#include <QProcess>
#include <QTimer>

namespace {

// Limits are counted in whole seconds; checking several times a second keeps the overshoot small.
constexpr int LimitCheckIntervalMs = 100;
constexpr int StartWaitMs = 10000;
constexpr int StopWaitMs = 5000;

} // namespace

TDosCommand::TDosCommand(QObject* AParent)
    : QObject(AParent)
    , FProcess(new QProcess(this))
    , FLimitTimer(new QTimer(this))
{
    FProcess->setProcessChannelMode(QProcess::MergedChannels);
    connect(FProcess, &QProcess::readyReadStandardOutput, this, &TDosCommand::ReadOutput);
    connect(FProcess, &QProcess::finished, this, [this](int AiExitCode) { ProcessFinished(AiExitCode); });
    FLimitTimer->setInterval(LimitCheckIntervalMs);
    connect(FLimitTimer, &QTimer::timeout, this, &TDosCommand::CheckLimits);
}

TDosCommand::~TDosCommand()
{
    // The callbacks go first: Stop() waits for the end, which would otherwise call OnTerminated on
    // an owner that may be half destroyed.
    OnNewLine = nullptr;
    OnTerminated = nullptr;
    OnTerminateProcess = nullptr;
    Stop();
}

void TDosCommand::SetCommand(const QString& AsProgram, const QStringList& AArguments)
{
    FsProgram = AsProgram;
    FArguments = AArguments;
}

bool TDosCommand::Execute()
{
    Stop();
    FPending.clear();
    FsError.clear();
    FeEnd = reFinished;
    FProcess->setWorkingDirectory(FsCurrentDir);
    FProcess->start(FsProgram, FArguments, QIODevice::ReadWrite);
    if (!FProcess->waitForStarted(StartWaitMs)) {
        FsError = FProcess->errorString();
        return false;
    }
    FSinceBeginning.start();
    FSinceLastOutput.start();
    FLimitTimer->start();
    return true;
}

void TDosCommand::Stop()
{
    if (!IsRunning())
        return;
    // Set before the kill, because ProcessFinished runs inside waitForFinished() and hands FeEnd
    // to OnTerminated, normally before Stop() returns.
    FeEnd = reStopped;
    FProcess->kill();
    FProcess->waitForFinished(StopWaitMs);
}

bool TDosCommand::IsRunning() const
{
    return FProcess->state() != QProcess::NotRunning;
}

void TDosCommand::SendLine(const QString& AsLine)
{
    if (!IsRunning())
        return;
    // A bare line feed ends a line for console programs everywhere, text-mode input included.
    FProcess->write(AsLine.toLocal8Bit() + '\n');
    if (FbInputToOutput && OnNewLine)
        OnNewLine(AsLine, true);
}

void TDosCommand::ReadOutput()
{
    const QByteArray data = FProcess->readAllStandardOutput();
    if (data.isEmpty())
        return;
    FSinceLastOutput.restart();
    FPending += data;
    qsizetype end;
    // One chunk may hold several lines or part of one: "ab\r\ncd" gives ab complete and cd
    // unfinished, and a later "e\n" gives cde complete.
    while ((end = FPending.indexOf('\n')) >= 0) {
        QByteArray line = FPending.left(end);
        FPending.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (OnNewLine)
            OnNewLine(QString::fromLocal8Bit(line), true);
    }
    if (!FPending.isEmpty() && OnNewLine)
        OnNewLine(QString::fromLocal8Bit(FPending), false);
}

void TDosCommand::CheckLimits()
{
    const qint64 sinceBeginningMs = FSinceBeginning.elapsed();
    const qint64 sinceLastOutputMs = FSinceLastOutput.elapsed();
    // Widened before multiplying, since 1000 times an int of seconds can overflow; a limit of 30
    // trips at the first check from 30000 ms on.
    const bool beginningExceeded =
        FiMaxTimeAfterBeginning > 0 && sinceBeginningMs >= qint64(FiMaxTimeAfterBeginning) * 1000;
    const bool lastOutputExceeded =
        FiMaxTimeAfterLastOutput > 0 && sinceLastOutputMs >= qint64(FiMaxTimeAfterLastOutput) * 1000;
    if (!beginningExceeded && !lastOutputExceeded)
        return;
    // kill() does not wait, so without this stop another tick could report the same time-out
    // again.
    FLimitTimer->stop();
    if (OnTerminateProcess)
        OnTerminateProcess(int(sinceBeginningMs / 1000), int(sinceLastOutputMs / 1000));
    FeEnd = reTimedOut;
    FProcess->kill();
}

void TDosCommand::ProcessFinished(int AiExitCode)
{
    FLimitTimer->stop();
    ReadOutput();
    if (OnTerminated)
        OnTerminated(FeEnd, AiExitCode);
}
