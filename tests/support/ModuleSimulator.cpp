#include "ModuleSimulator.h"

#include <QElapsedTimer>
#include <QFile>

ModuleSimulator::~ModuleSimulator()
{
    Stop();
}

bool ModuleSimulator::Launch(const QStringList& arguments)
{
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The simulator ends with this process even when a test is killed: its input closes then.
    process.start(QStringLiteral(TARVO_BIN_DIR "/tarvo-modsim"),
                  QStringList{QStringLiteral("--stdin-lifeline")} + arguments);
    return process.waitForStarted(5000);
}

QByteArray ModuleSimulator::ReadLine()
{
    QElapsedTimer clock;
    clock.start();
    while (!process.canReadLine() && clock.elapsed() < 5000 && process.state() == QProcess::Running)
        process.waitForReadyRead(100);
    const QByteArray line = process.readLine();
    return line.endsWith('\n') ? line.chopped(1) : QByteArray();
}

bool ModuleSimulator::Start(const QString& folder, const QStringList& arguments)
{
    statePath = folder + QStringLiteral("/module.state");
    if (!Launch(QStringList{QStringLiteral("--state"), statePath} + arguments))
        return false;
    const QByteArray line = ReadLine();
    if (!line.startsWith("PTY "))
        return false;
    // A link the test asked for is the port's name, as a USB adapter's node is: it goes with the
    // simulator, where the pseudo-terminal's own number may soon belong to another program.
    const qsizetype link = arguments.indexOf(QStringLiteral("--link"));
    portPath =
        link >= 0 && link + 1 < arguments.size() ? arguments[link + 1] : QString::fromLocal8Bit(line.mid(4));
    return true;
}

bool ModuleSimulator::StartNetwork(const QString& folder, const QStringList& arguments, int modules)
{
    if (!Launch(QStringList{QStringLiteral("--state-dir"), folder} + arguments))
        return false;
    while (networkModules.size() < modules) {
        const QByteArray line = ReadLine();
        if (!line.startsWith("UDP "))
            return false;
        networkModules << QString::fromLocal8Bit(line.mid(4));
    }
    return true;
}

void ModuleSimulator::Stop()
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(1000);
}

QString ModuleSimulator::StateValue(const QString& word) const
{
    QFile file(statePath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString prefix = word + QLatin1Char('=');
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed();
    }
    return QString();
}
