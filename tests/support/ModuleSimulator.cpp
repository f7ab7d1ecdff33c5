/*
 * Starts the module simulator and learns from its output where its modules can be reached. A
 * serial module reports one "PTY " line, network modules one "UDP " line apiece. Settings are not
 * asked over the port but read from the state file, whose path Start sets.
 */
#include "ModuleSimulator.h"

#include <QFile>

namespace {

QString Program()
{
    return SimulatorProcess::BuiltProgram(QStringLiteral("tarvo-modsim"));
}

} // namespace

bool ModuleSimulator::Start(const QString& folder, const QStringList& arguments)
{
    statePath = folder + QStringLiteral("/module.state");
    if (!process.Start(Program(), QStringList{QStringLiteral("--state"), statePath} + arguments))
        return false;
    const QByteArray line = process.ReadLine();
    if (!line.startsWith("PTY "))
        return false;
    // A link the test asked for is the port's name, as a USB adapter's node is: it goes with the
    // simulator, where the pseudo-terminal's own number may soon belong to another program.
    const qsizetype link = arguments.indexOf(QStringLiteral("--link"));
    // A "--link" that ends the list has no path after it, so the reported terminal is used
    // instead.
    portPath =
        link >= 0 && link + 1 < arguments.size() ? arguments[link + 1] : QString::fromLocal8Bit(line.mid(4));
    return true;
}

bool ModuleSimulator::StartNetwork(const QString& folder, const QStringList& arguments, int modules)
{
    if (!process.Start(Program(), QStringList{QStringLiteral("--state-dir"), folder} + arguments))
        return false;
    // Blocks for one line per module still missing; a line of another kind, or none in time, ends
    // the start as failed.
    while (networkModules.size() < modules) {
        const QByteArray line = process.ReadLine();
        if (!line.startsWith("UDP "))
            return false;
        networkModules << QString::fromLocal8Bit(line.mid(4));
    }
    return true;
}

void ModuleSimulator::Stop()
{
    process.Stop();
}

QString ModuleSimulator::StateValue(const QString& word) const
{
    QFile file(statePath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // With "=" included, a word does not match a longer one that begins with it.
    const QString prefix = word + QLatin1Char('=');
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed();
    }
    return QString();
}
