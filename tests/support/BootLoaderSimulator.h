#pragma once

#include "SimulatorProcess.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The chips the simulated boot loaders play by default.
namespace Stm32Chip {
constexpr int FlashSize = 64 * 1024;
constexpr quint32 FlashStart = 0x08000000;
} // namespace Stm32Chip
namespace Stm8Chip {
constexpr int FlashSize = 32 * 1024;
constexpr quint32 FlashStart = 0x8000;
} // namespace Stm8Chip

// A simulated boot loader (tarvo-stm32sim or tarvo-stm8sim) started for one test: a module held in
// its boot loader on a pseudo-terminal, its flash in a file. Stopped (by its own PID) when the
// object goes.
class BootLoaderSimulator
{
public:
    // AsProgram: the simulator's file name in the build's program folder.
    explicit BootLoaderSimulator(const QString& AsProgram = QStringLiteral("tarvo-stm32sim"));
    BootLoaderSimulator(const BootLoaderSimulator&) = delete;
    BootLoaderSimulator& operator=(const BootLoaderSimulator&) = delete;

    // Starts the simulator with its flash in AsFlashPath (filled with AFlash first, unless it is
    // empty) and further arguments; false when it did not report its line in time.
    bool Start(const QString& AsFlashPath, const QByteArray& AFlash = {}, const QStringList& AArguments = {});
    void Stop();

    QString PortPath() const { return FsPortPath; }
    QByteArray Flash() const;
    // The simulator's "RUN <address> IN <bytes> OUT <bytes>" line once the firmware was started;
    // empty when that has not happened within AiWaitMs.
    QString WaitForRun(int AiWaitMs);

private:
    QString FsProgram;
    SimulatorProcess FProcess;
    QString FsFlashPath;
    QString FsPortPath;
};
