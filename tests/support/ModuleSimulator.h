#pragma once

#include "SimulatorProcess.h"

#include <QString>
#include <QStringList>

// The module simulator started for one test: its serial port path and its state file, stopped
// (by its own PID) when the object goes.
class ModuleSimulator
{
public:
    ModuleSimulator() = default;
    ModuleSimulator(const ModuleSimulator&) = delete;
    ModuleSimulator& operator=(const ModuleSimulator&) = delete;

    // Starts tarvo-modsim with the arguments, plus a state file in folder; false when it did not
    // report its port within a few seconds. With "--link PATH" among the arguments, PATH is the
    // port's path.
    bool Start(const QString& folder, const QStringList& arguments = {});
    // Starts network modules only; false unless `modules` of them reported their address in time.
    bool StartNetwork(const QString& folder, const QStringList& arguments, int modules);
    void Stop();

    QString PortPath() const { return portPath; }
    QString StatePath() const { return statePath; }
    // The applied value of a command word in the state file ("" when absent).
    QString StateValue(const QString& word) const;
    // "ip:port MAC" of each network module, in the order the simulator reported them.
    QStringList NetworkModules() const { return networkModules; }

private:
    SimulatorProcess process;
    QStringList networkModules;
    QString portPath;
    QString statePath;
};
