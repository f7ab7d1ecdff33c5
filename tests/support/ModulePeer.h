#pragma once

#include "FakeModule.h"
#include "PtyFarEnd.h"
#include "SimulatorProcess.h"

#include <QString>
#include <QStringList>
#include <memory>

// A module at the far end of a pseudo-terminal: either the module simulator as a child process,
// or a module played on a thread of this process. Path() is the line to open.
class ModulePeer
{
public:
    // The simulator at ABinary, pacing its bytes at ABaud, with its misbehaviour switches; nullptr
    // when it cannot be started.
    static std::unique_ptr<ModulePeer> StartSimulator(const QString& ABinary, int ABaud,
                                                      const QStringList& AArguments = {});
    static std::unique_ptr<ModulePeer> StartPlayed(int ABaud);

    QString Name() const { return name; }
    QString Path() const { return path; }

private:
    ModulePeer() = default;

    QString name;
    QString path;
    std::unique_ptr<SimulatorProcess> simulator;
    std::unique_ptr<PtyFarEnd> farEnd;
    std::unique_ptr<FakeModule> module;
};
