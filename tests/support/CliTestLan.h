#pragma once

#include "ModuleSimulator.h"
#include "SimulatorProcess.h"
#include "TestLan.h"

#include <QString>
#include <QStringList>

// The simulators of a tarvo test run on the module side of its test network; tarvo, started by the
// test thread, on the tool side. Each start below goes to the module side and comes back.

// Network modules of tarvo-modsim; false unless AModules of them reported their address in time.
inline bool StartNetworkModules(TestLan& ALan, ModuleSimulator& ASimulator, const QString& AFolder,
                                const QStringList& AArgs, int AModules)
{
    const bool started = ALan.EnterModules() && ASimulator.StartNetwork(AFolder, AArgs, AModules);
    return ALan.EnterTool() && started;
}

// Boot loaders of tarvo-bootsim; false unless they all listen within a few seconds.
inline bool StartBootLoaders(TestLan& ALan, SimulatorProcess& AProcess, const QStringList& AArgs)
{
    if (!ALan.EnterModules())
        return false;
    const bool started =
        AProcess.Start(SimulatorProcess::BuiltProgram(QStringLiteral("tarvo-bootsim")), AArgs);
    return ALan.EnterTool() && started && AProcess.ReadLine() == "READY";
}
