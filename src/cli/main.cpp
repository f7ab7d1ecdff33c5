// tarvo: the command-line front end for scripted and batch provisioning of Tarvo modules.
#include "uCliCommands.h"
#include "uCliError.h"
#include "uConsole.h"
#include "uFileVersion.h"
#include "uQuitScope.h"
#include "uTerminalText.h"

#include <QCoreApplication>
#include <exception>
#include <functional>
#include <map>

namespace {

const char* const Overview =
    "Usage: tarvo COMMAND [options]\n"
    "Configures Tarvo LoRa modules from scripts, one at a time or in batches.\n"
    "\n"
    "Commands:\n"
    "  ports     list the serial ports\n"
    "  search    find the modules on the local network\n"
    "  read      read a module's version, node id and parameters\n"
    "  write     write parameters to a module and check them\n"
    "  at        send free text to a module and print the reply\n"
    "  upgrade   upgrade a network module's firmware\n"
    "  flash     flash firmware into modules on serial ports, many at once\n"
    "  batch     provision many modules with one profile\n"
    "  records   show what was done to which module, when and where\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this overview\n"
    "  --version      show the version\n"
    "\n"
    "tarvo COMMAND --help tells more about each. Exit codes: 0 success, 1 failure, 2 bad command\n"
    "line or value, 3 no such port or module, 4 no answer from the module.";

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    TQuitScope::Install(&app);
    const QStringList args = app.arguments().mid(1);
    const std::map<QString, std::function<int(const QStringList&)>> commands{
        {"ports", RunPorts}, {"search", RunSearch},   {"read", RunRead},
        {"write", RunWrite}, {"at", RunAt},           {"upgrade", RunUpgrade},
        {"batch", RunBatch}, {"records", RunRecords}, {"flash", RunFlash}};
    // Without a command the overview is an error message: scripts must not mistake it for a result.
    if (args.isEmpty()) {
        PrintErr(QLatin1String(Overview));
        return ecUsage;
    }
    if (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        PrintOut(QLatin1String(Overview));
        return ecOk;
    }
    if (args.first() == QLatin1String("--version")) {
        PrintOut(QStringLiteral("tarvo %1").arg(GetBuildVersionText()));
        return ecOk;
    }
    const auto command = commands.find(args.first());
    if (command == commands.end()) {
        PrintErr(QStringLiteral("tarvo: unknown command \"%1\" (see tarvo --help)")
                     .arg(TerminalSafe(args.first())));
        return ecUsage;
    }
    try {
        return command->second(args.mid(1));
    } catch (const ECliError& e) {
        PrintErr(QStringLiteral("tarvo %1: %2").arg(args.first(), TerminalSafe(e.Message())));
        return e.Code();
    } catch (const std::exception& e) {
        PrintErr(QStringLiteral("tarvo %1: unexpected failure: %2")
                     .arg(args.first(), QString::fromLocal8Bit(e.what())));
        return ecFailed;
    }
}
