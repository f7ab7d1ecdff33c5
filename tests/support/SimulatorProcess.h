#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// A simulator program (tarvo-modsim, tarvo-bootsim, tarvo-stm32sim, tarvo-stm8sim) run for one test.
// It gets its lifeline, so that it ends with this process even when a test is killed (its input
// closes then), and is stopped by its own PID when the object goes.
class SimulatorProcess
{
public:
    SimulatorProcess() = default;
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;
    ~SimulatorProcess();

    // The path of a program of this build's program folder.
    static QString BuiltProgram(const QString& AsName);

    // Starts AsProgram (a path) with AArguments, through APrefix when given (for example "ip netns
    // exec NS"); false when it did not start.
    bool Start(const QString& AsProgram, const QStringList& AArguments, const QStringList& APrefix = {});
    // The next line it printed, trimmed; empty when none came within AiWaitMs or it has ended.
    QByteArray ReadLine(int AiWaitMs = 5000);
    // Reads its lines until ACount of them began with AStart; false when it ended or AiWaitMs passed
    // first.
    bool AwaitLines(const QByteArray& AStart, int ACount, int AiWaitMs = 5000);
    bool IsRunning() const { return FProcess.state() != QProcess::NotRunning; }
    void Stop();
    // For tests of the simulator itself: its exit, its input.
    QProcess& Process() { return FProcess; }

private:
    QProcess FProcess;
};
