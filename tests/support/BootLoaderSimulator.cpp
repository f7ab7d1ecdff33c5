/*
 * Runs a simulator program as a child process and follows it through the lines it prints: "PTY
 * <path>" once its port exists, "RUN ..." once firmware was started. The flash lives in a file, so
 * a test can fill it beforehand and read it back afterwards.
 */
#include "BootLoaderSimulator.h"

#include <QFile>

BootLoaderSimulator::BootLoaderSimulator(const QString& AsProgram)
    : FsProgram(AsProgram)
{}

bool BootLoaderSimulator::Start(const QString& AsFlashPath, const QByteArray& AFlash,
                                const QStringList& AArguments)
{
    FsFlashPath = AsFlashPath;
    // With no content given, an existing flash file is left as it is, so a restart can continue
    // with it.
    if (!AFlash.isEmpty()) {
        QFile file(AsFlashPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(AFlash) != AFlash.size())
            return false;
    }
    if (!FProcess.Start(SimulatorProcess::BuiltProgram(FsProgram),
                        QStringList{"--flash", AsFlashPath} + AArguments))
        return false;
    const QByteArray line = FProcess.ReadLine();
    if (!line.startsWith("PTY "))
        return false;
    FsPortPath = QString::fromLocal8Bit(line.mid(4));
    return true;
}

void BootLoaderSimulator::Stop()
{
    FProcess.Stop();
}

QByteArray BootLoaderSimulator::Flash() const
{
    QFile file(FsFlashPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString BootLoaderSimulator::WaitForRun(int AiWaitMs)
{
    const QByteArray line = FProcess.ReadLine(AiWaitMs);
    return line.startsWith("RUN ") ? QString::fromLatin1(line) : QString();
}
