#include "ModuleSimulator.h"

#include <QElapsedTimer>
#include <QFile>

ModuleSimulator::~ModuleSimulator()
{
    Stop();
}

bool ModuleSimulator::Start(const QString& folder, const QStringList& arguments)
{
    statePath = folder + QStringLiteral("/module.state");
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(TARVO_BIN_DIR "/tarvo-modsim"),
                  QStringList{QStringLiteral("--state"), statePath} + arguments);
    if (!process.waitForStarted(5000))
        return false;
    QElapsedTimer clock;
    clock.start();
    while (!process.canReadLine() && clock.elapsed() < 5000)
        process.waitForReadyRead(100);
    const QByteArray line = process.readLine();
    if (!line.startsWith("PTY ") || !line.endsWith('\n'))
        return false;
    portPath = QString::fromLocal8Bit(line.mid(4).chopped(1));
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
