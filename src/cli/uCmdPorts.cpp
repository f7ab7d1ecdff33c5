// tarvo ports: the serial ports the system knows.
#include "uCliArgs.h"
#include "uCliCommands.h"
#include "uCliError.h"
#include "uConsole.h"
#include "uTerminalText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSerialPortInfo>

int RunPorts(const QStringList& AArgs)
{
    TCliArgs args(QStringLiteral("ports"),
                  QStringLiteral("Lists the serial ports the system knows, one line each: path, description, "
                                 "manufacturer and serial number, separated by tabs. A port the system does "
                                 "not list, such as a pseudo-terminal, can still be given by its path."));
    args.Add({"json", "Print a JSON array instead."});
    if (!args.Parse(AArgs))
        return ecOk;

    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    if (args.IsSet(QStringLiteral("json"))) {
        QJsonArray list;
        for (const QSerialPortInfo& port : ports)
            list.append(QJsonObject{{"path", port.systemLocation()},
                                    {"description", port.description()},
                                    {"manufacturer", port.manufacturer()},
                                    {"serial_number", port.serialNumber()}});
        PrintOut(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Indented)).trimmed());
        return ecOk;
    }
    for (const QSerialPortInfo& port : ports)
        PrintOut(QStringList{port.systemLocation(), TerminalSafe(port.description()),
                             TerminalSafe(port.manufacturer()), TerminalSafe(port.serialNumber())}
                     .join(QLatin1Char('\t')));
    if (ports.isEmpty())
        PrintErr(QStringLiteral("no serial ports found"));
    return ecOk;
}
