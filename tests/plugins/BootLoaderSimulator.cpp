/*
 * Runs a simulator program as a child process and follows it through its standard output and a
 * flash file. Start() fills the file if asked, launches the program and reads the "PTY" line that
 * names its port; WaitForRun() later takes a "RUN" line from the same output, so it needs a
 * successful Start() before it. Flash() reads the file anew on each call, and the destructor stops
 * the program.
 */
#include "BootLoaderSimulator.h"

#include <QDeadlineTimer>
#include <QFile>

BootLoaderSimulator::BootLoaderSimulator(const QString& AsProgram)
    : FsProgram(AsProgram)
{}

BootLoaderSimulator::~BootLoaderSimulator()
{
    Stop();
}

bool BootLoaderSimulator::Start(const QString& AsFlashPath, const QByteArray& AFlash,
                                const QStringList& AArguments)
{
    FsFlashPath = AsFlashPath;
    if (!AFlash.isEmpty()) {
        QFile file(AsFlashPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(AFlash) != AFlash.size())
            return false;
    }
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The simulator ends with this process even when a test is killed: its input closes then.
    FProcess.start(QStringLiteral(TARVO_BIN_DIR "/") + FsProgram,
                   QStringList{"--stdin-lifeline", "--flash", AsFlashPath} + AArguments);
    const QDeadlineTimer deadline(5000);
    // A line already buffered would not wake the wait, so it is looked for first. An early exit
    // ends the loop too, and the empty line then read makes Start() fail.
    while (!FProcess.canReadLine() && !deadline.hasExpired() && FProcess.state() != QProcess::NotRunning)
        FProcess.waitForReadyRead(100);
    const QByteArray line = FProcess.readLine().trimmed();
    if (!line.startsWith("PTY "))
        return false;
    FsPortPath = QString::fromLocal8Bit(line.mid(4));
    return true;
}

void BootLoaderSimulator::Stop()
{
    if (FProcess.state() == QProcess::NotRunning)
        return;
    // The program gets five seconds to end by itself before it is killed.
    FProcess.terminate();
    if (!FProcess.waitForFinished(5000))
        FProcess.kill();
    FProcess.waitForFinished(1000);
}

QByteArray BootLoaderSimulator::Flash() const
{
    QFile file(FsFlashPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString BootLoaderSimulator::WaitForRun(int AiWaitMs)
{
    const QDeadlineTimer deadline(AiWaitMs);
    while (!FProcess.canReadLine() && !deadline.hasExpired() && FProcess.state() != QProcess::NotRunning)
        FProcess.waitForReadyRead(50);
    const QByteArray line = FProcess.readLine().trimmed();
    return line.startsWith("RUN ") ? QString::fromLatin1(line) : QString();
}
