// tarvo batch: one profile for many modules, with a report.
#include "uBatchUnits.h"
#include "uCliArgs.h"
#include "uCliCommands.h"
#include "uCliError.h"
#include "uConsole.h"
#include "uDevice.h"
#include "uModuleLinks.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>

namespace {

TParamValues LoadProfile(const QString& AsFileName)
{
    TParamValues values;
    QList<TProfileError> errors;
    if (LoadParamProfile(AsFileName, values, errors))
        return values;
    QStringList problems;
    for (const TProfileError& error : errors)
        problems << error.Text();
    throw ECliError(
        ecUsage, QStringLiteral("profile \"%1\": %2").arg(AsFileName, problems.join(QStringLiteral("; "))));
}

// Every unit's values, checked before any module is touched.
void FillTargets(QList<TBatchUnit>& AUnits, const TParamValues& AProfile, const QStringList& ALinks)
{
    QStringList problems;
    for (int i = 0; i < AUnits.size(); ++i) {
        QStringList unitProblems;
        if (!ParamValuesForUnit(AProfile, i, AUnits[i].Targets, unitProblems))
            problems << QStringLiteral("module %1 (%2): %3")
                            .arg(i)
                            .arg(ALinks[i], unitProblems.join(QStringLiteral(", ")));
    }
    if (!problems.isEmpty())
        throw ECliError(ecUsage, problems.join(QStringLiteral("; ")));
}

void WriteReport(const TCliArgs& AArgs, const QList<TUnitReport>& AReports)
{
    const QString file = AArgs.Value(QStringLiteral("report"));
    QString format = AArgs.Value(QStringLiteral("format")).toLower();
    if (format.isEmpty())
        format = file.endsWith(QLatin1String(".json"), Qt::CaseInsensitive) ? QStringLiteral("json")
                                                                            : QStringLiteral("csv");
    const QByteArray text = format == QLatin1String("json") ? ReportJson(AReports) : ReportCsv(AReports);
    if (file.isEmpty()) {
        PrintOut(QString::fromUtf8(text).trimmed());
        return;
    }
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) < 0 || !out.commit())
        throw ECliError(ecFailed,
                        QStringLiteral("cannot write the report \"%1\": %2").arg(file, out.errorString()));
}

} // namespace

int RunBatch(const QStringList& AArgs)
{
    TCliArgs args(
        QStringLiteral("batch"),
        QStringLiteral(
            "Provisions many modules with one profile: on each serial port of --ports, all "
            "ports in parallel, or every network module that answers the search "
            "(--udp-all), one after the other. Each module is read, given the values that differ, restarted "
            "and read back, as the write command does. Unit variables in the profile "
            "count up per module ({n}, {n+K}): modules are numbered from 0 in the order "
            "of --ports, or by MAC. The report has one row per module: identity, result, "
            "each parameter before and after. Exits with 0 only when every module was "
            "provisioned."));
    args.Add({"profile", "The values for every module (WORD=value lines).", "FILE"});
    args.Add({"ports", "Serial ports of the modules, separated by commas.", "P1,P2,..."});
    args.Add({"udp-all", "Every network module that answers the search."});
    args.Add({"all", "Write every value of the profile, also those a module has already."});
    args.Add({"report", "Write the report to FILE instead of standard output.", "FILE"});
    args.Add({"format",
              "Report format: csv or json (default: json for a --report ending in .json, else csv).", "F"});
    args.AddSerialLine(false);
    args.AddSearch(QStringLiteral("udp-port"), QStringLiteral("udp-wait"));
    args.AddAnswerPacing();
    args.AddVerbose();
    if (!args.Parse(AArgs))
        return ecOk;
    if (!args.IsSet(QStringLiteral("profile")))
        throw ECliError(ecUsage, QStringLiteral("--profile is needed"));
    args.RequireOneOf({QStringLiteral("ports"), QStringLiteral("udp-all")});
    const QString format = args.Value(QStringLiteral("format")).toLower();
    if (!format.isEmpty() && format != QLatin1String("csv") && format != QLatin1String("json"))
        throw ECliError(ecUsage, QStringLiteral("--format must be csv or json, not \"%1\"").arg(format));
    const TParamValues profile = LoadProfile(args.Value(QStringLiteral("profile")));
    if (profile.isEmpty())
        throw ECliError(ecUsage, QStringLiteral("the profile gives no value"));

    TConsoleLogSink log(args.Verbose());
    TLogSink* verboseLog = args.Verbose() ? &log : nullptr;
    QList<TBatchUnit> units;
    QStringList links;
    QList<TUnitReport> reports;
    if (args.IsSet(QStringLiteral("ports"))) {
        for (QString port : args.Value(QStringLiteral("ports")).split(QLatin1Char(','))) {
            port = port.trimmed();
            if (links.contains(port))
                throw ECliError(ecUsage, QStringLiteral("port \"%1\" is given twice").arg(port));
            TBatchUnit unit;
            unit.Line = args.SerialLine(port);
            units << unit;
            links << port;
        }
        FillTargets(units, profile, links);
        reports = ProvisionSerialUnits(units, args.IsSet(QStringLiteral("all")), verboseLog, args.Pacing());
    } else {
        TNetworkLink link(args.Search(), verboseLog, args.Pacing());
        link.Search();
        QList<TDevice*> devices = link.Devices();
        if (devices.isEmpty())
            throw ECliError(ecNoLink, QStringLiteral("no module answered the search"));
        std::sort(devices.begin(), devices.end(), [](const TDevice* a, const TDevice* b) {
            return a->DsMac().toUpper() < b->DsMac().toUpper();
        });
        for (TDevice* device : devices) {
            TBatchUnit unit;
            unit.Device = device;
            units << unit;
            links << device->DsIp();
        }
        FillTargets(units, profile, links);
        reports = ProvisionNetworkUnits(link, units, args.IsSet(QStringLiteral("all")));
    }

    WriteReport(args, reports);
    const auto ok =
        std::count_if(reports.begin(), reports.end(), [](const TUnitReport& r) { return r.Code == ecOk; });
    PrintErr(QStringLiteral("%1 module(s): %2 ok, %3 failed")
                 .arg(reports.size())
                 .arg(ok)
                 .arg(reports.size() - ok));
    for (const TUnitReport& report : reports)
        if (report.Code != ecOk)
            PrintErr(QStringLiteral("[%1 %2] %3: %4")
                         .arg(report.iUnit)
                         .arg(report.sLink, report.ResultText(), report.sError));
    return ok == reports.size() ? ecOk : ecFailed;
}
