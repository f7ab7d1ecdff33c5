// tarvo search: the modules on the local network.
#include "uCliArgs.h"
#include "uCliCommands.h"
#include "uCliError.h"
#include "uConsole.h"
#include "uDevice.h"
#include "uTerminalText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

int RunSearch(const QStringList& AArgs)
{
    TCliArgs args(QStringLiteral("search"),
                  QStringLiteral("Broadcasts the search word from every local IPv4 address and lists the "
                                 "modules that answer, one line each: IP, MAC, name, version and the local "
                                 "address that heard it, separated by tabs. Answers that cannot be read "
                                 "are counted and named on standard error (with -v as they came), and "
                                 "make the exit code 1."));
    args.AddSearch(QStringLiteral("port"), QStringLiteral("wait"));
    args.Add({"json", "Print a JSON array instead."});
    args.AddVerbose();
    if (!args.Parse(AArgs))
        return ecOk;

    TConsoleLogSink log(args.Verbose());
    TNetworkLink link(args.Search(), args.Verbose() ? &log : nullptr);
    link.Search();
    const QList<TDevice*> devices = link.Devices();
    if (args.IsSet(QStringLiteral("json"))) {
        QJsonArray list;
        for (const TDevice* device : devices)
            list.append(QJsonObject{{"ip", device->DsIp()},
                                    {"mac", device->DsMac()},
                                    {"name", device->DsName()},
                                    {"version", device->DsVer()},
                                    {"local_ip", device->BindIP()}});
        PrintOut(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Indented)).trimmed());
    } else {
        for (const TDevice* device : devices)
            PrintOut(QStringList{device->DsIp(), TerminalSafe(device->DsMac()),
                                 TerminalSafe(device->DsName()), TerminalSafe(device->DsVer()),
                                 device->BindIP()}
                         .join(QLatin1Char('\t')));
    }
    for (const QString& note : link.SearchNotes())
        PrintErr(note);
    if (devices.isEmpty())
        throw ECliError(ecNoLink, link.NothingFound());
    // The list is not complete: a module may be among the answers that could not be read.
    return link.HeardUnread() ? ecFailed : ecOk;
}
