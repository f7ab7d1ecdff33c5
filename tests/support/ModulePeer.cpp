/*
 * Builds a module peer in one of two ways, as a simulator process or as a thread in this process,
 * and gives both the same name and path. A step that fails returns nullptr, and the half-built
 * peer cleans up through its members.
 */
#include "ModulePeer.h"

#include <QFileInfo>

std::unique_ptr<ModulePeer> ModulePeer::StartSimulator(const QString& ABinary, int ABaud,
                                                       const QStringList& AArguments)
{
    if (!QFileInfo(ABinary).isExecutable())
        return nullptr;
    std::unique_ptr<ModulePeer> peer(new ModulePeer);
    peer->simulator = std::make_unique<SimulatorProcess>();
    if (!peer->simulator->Start(ABinary, QStringList{"--baud", QString::number(ABaud)} + AArguments))
        return nullptr;
    // The first line names the line: "PTY <path>".
    const QByteArray first = peer->simulator->ReadLine();
    if (!first.startsWith("PTY "))
        return nullptr;
    peer->name = QFileInfo(ABinary).fileName();
    peer->path = QString::fromLocal8Bit(first.mid(4));
    return peer;
}

std::unique_ptr<ModulePeer> ModulePeer::StartPlayed(int ABaud)
{
    std::unique_ptr<ModulePeer> peer(new ModulePeer);
    peer->farEnd = std::make_unique<PtyFarEnd>();
    if (!peer->farEnd->IsOpen())
        return nullptr;
    // Declared after farEnd, the module is destroyed before it, so its thread has ended while the
    // far end still exists.
    peer->module = std::make_unique<FakeModule>(peer->farEnd->MasterFd(), ABaud);
    peer->name = QStringLiteral("played module");
    peer->path = peer->farEnd->SlavePath();
    return peer;
}
