#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// tarvo-stm32sim started for one test: a module held in its boot loader on a pseudo-terminal, its
// flash in a file. Stopped (by its own PID) when the object goes.
class Stm32Simulator
{
public:
    static constexpr int FlashSize = 64 * 1024;
    static constexpr quint32 FlashStart = 0x08000000;

    Stm32Simulator() = default;
    Stm32Simulator(const Stm32Simulator&) = delete;
    Stm32Simulator& operator=(const Stm32Simulator&) = delete;
    ~Stm32Simulator();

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
    QProcess FProcess;
    QString FsFlashPath;
    QString FsPortPath;
};
