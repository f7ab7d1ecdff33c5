#pragma once

#include "ModuleSimulator.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The simulated serial modules of one test case, each keeping its state in a folder of its own
// below the case's folder; stopped by Clear or when this goes.
class SerialModules
{
public:
    // The next module, started with the simulator's switches; nullptr when it did not start.
    ModuleSimulator* Start(const QString& ACaseFolder, const QStringList& AArgs = {})
    {
        const QString dir = ACaseFolder + "/module" + QString::number(modules.size());
        QDir().mkpath(dir);
        auto sim = std::make_unique<ModuleSimulator>();
        if (!sim->Start(dir, AArgs))
            return nullptr;
        modules.push_back(std::move(sim));
        return modules.back().get();
    }
    // In the order they were started.
    ModuleSimulator& At(int AiIndex) { return *modules[size_t(AiIndex)]; }
    void Clear() { modules.clear(); }

private:
    std::vector<std::unique_ptr<ModuleSimulator>> modules;
};
