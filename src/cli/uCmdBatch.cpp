// tarvo batch: one profile for many modules, with a report.
#include "uCliArgs.h"
#include "uCliCommands.h"
#include "uCliError.h"
#include "uCliRecording.h"
#include "uConsole.h"
#include "uDevice.h"
#include "uFleetBatch.h"
#include "uFleetCommand.h"
#include "uModuleLinks.h"

#include <algorithm>

namespace {

// Network modules in flight at once when --jobs is not given. A module's turn lasts as long as its
// answers take, and it costs tarvo little while it waits, so a usual line's fleet goes in one round:
// a hundred modules answering in 150 ms took 18 s with 32 in flight and 5 s with 100 or 128.
constexpr int DefaultNetworkJobs = 128;

// Puts all errors of the file into one exception, so that a profile with three bad lines is
// reported in one go. A file that loads but holds no value is returned as an empty set, which
// RunBatch refuses.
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
    // Problems are gathered over all units before throwing, so one run shows every module whose
    // values do not work out. ALinks must run parallel to AUnits, as it supplies the name for each
    // message.
    QStringList problems;
    for (int i = 0; i < AUnits.size(); ++i) {
        QStringList unitProblems;
        // The position in the list is the number the unit variables count from: {n+10} gives 10
        // for the first unit and 12 for the third.
        if (!ParamValuesForUnit(AProfile, i, AUnits[i].Targets, unitProblems))
            problems << QStringLiteral("module %1 (%2): %3")
                            .arg(i)
                            .arg(ALinks[i], unitProblems.join(QStringLiteral(", ")));
    }
    if (!problems.isEmpty())
        throw ECliError(ecUsage, problems.join(QStringLiteral("; ")));
}

// The order given becomes the unit order. Names are trimmed before they are compared, so "P1, P1"
// is refused; otherwise two threads would work on the same port.
QStringList SerialPorts(const TCliArgs& AArgs)
{
    QStringList ports;
    for (QString port : AArgs.Value(QStringLiteral("ports")).split(QLatin1Char(','))) {
        port = port.trimmed();
        if (ports.contains(port))
            throw ECliError(ecUsage, QStringLiteral("port \"%1\" is given twice").arg(port));
        ports << port;
    }
    return ports;
}

// The MACs of --macs, in the order given.
QStringList ListedMacs(const TCliArgs& AArgs)
{
    QStringList macs;
    for (const QString& item :
         AArgs.Value(QStringLiteral("macs")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // The duplicate check compares what Mac returns and not the text typed, so two spellings
        // that it turns into the same MAC count as one given twice.
        const QString mac = AArgs.Mac(QStringLiteral("macs"), item.trimmed());
        if (macs.contains(mac))
            throw ECliError(ecUsage, QStringLiteral("--macs: %1 is given twice").arg(mac));
        macs << mac;
    }
    if (macs.isEmpty())
        throw ECliError(ecUsage, QStringLiteral("--macs lists no MAC"));
    return macs;
}

// Builds by hand the report that a running unit would have made, for a listed MAC without a
// device. It goes through BatchOutcome and keeps its number and wanted values.
TFleetOutcome NotFound(int AiUnit, const QString& AsMac, const TParamValues& AWanted)
{
    TUnitReport report;
    report.iUnit = AiUnit;
    report.sMac = AsMac;
    report.Wanted = AWanted;
    report.Code = ecNoLink;
    report.sError = QStringLiteral("did not answer the search");
    return BatchOutcome(report);
}

} // namespace

int RunBatch(const QStringList& AArgs)
{
    TCliArgs args(
        QStringLiteral("batch"),
        QStringLiteral(
            "Provisions many modules with one profile: on each serial port of --ports, every network "
            "module that answers the search (--udp-all), or the network modules of --macs. All go at "
            "once: each serial port on a thread of its own, network modules through one transport, "
            "at most --jobs of them in flight (the default lets a usual line's fleet go in one round, as a "
            "module waiting for its answers costs little). Each module is read, given the values that "
            "differ, "
            "restarted and read back, as the write command does. Unit variables in the profile count "
            "up per module ({n}, {n+K}): modules are numbered from 0 in the order of --ports or "
            "--macs, or by MAC. The report has one row per module (identity, result, each parameter "
            "before and after) and is written as each module ends; --resume skips the modules an "
            "earlier report shows as done. Ctrl+C or SIGTERM starts no further module, lets the "
            "running ones end without applying a half-written set, and exits with 130 or 143 once "
            "the report holds what was done. Exits with 0 only when every module was provisioned."));
    args.Add({"profile", "The values for every module (WORD=value lines).", "FILE"});
    args.Add({"ports", "Serial ports of the modules, separated by commas.", "P1,P2,..."});
    args.Add({"udp-all", "Every network module that answers the search."});
    args.Add({"macs", "The network modules with these MACs, separated by commas.", "MAC1,MAC2,..."});
    args.Add({"all", "Write every value of the profile, also those a module has already."});
    TFleetCommand::AddOptions(args, DefaultNetworkJobs);
    TCliRecording::AddOptions(args);
    args.AddSerialLine(false);
    args.AddSearch(QStringLiteral("udp-port"), QStringLiteral("udp-wait"));
    args.AddAnswerPacing();
    args.AddVerbose();
    if (!args.Parse(AArgs))
        return ecOk;
    if (!args.IsSet(QStringLiteral("profile")))
        throw ECliError(ecUsage, QStringLiteral("--profile is needed"));
    args.RequireOneOf({QStringLiteral("ports"), QStringLiteral("udp-all"), QStringLiteral("macs")});
    // Made before the units are gathered, because DoneBefore is already asked while the listed
    // MACs are matched with the devices found.
    TFleetCommand fleet(args, ReportCsvHeader(), DefaultNetworkJobs);
    const TParamValues profile = LoadProfile(args.Value(QStringLiteral("profile")));
    if (profile.isEmpty())
        throw ECliError(ecUsage, QStringLiteral("the profile gives no value"));
    const bool serial = args.IsSet(QStringLiteral("ports"));

    // The plan and the network link get a pointer to this sink, so it is declared before them and
    // outlives them. Without --verbose they get null.
    TConsoleLogSink log(args.Verbose());
    TBatchPlan plan;
    plan.bWriteAll = args.IsSet(QStringLiteral("all"));
    plan.Log = args.Verbose() ? &log : nullptr;
    plan.Pacing = args.Pacing();
    plan.OnStep = [&fleet](int AiUnit, const QString& AsLink, const QString& AsStep) {
        fleet.Step(AiUnit, AsLink, AsStep);
    };

    // Numbered from 0 in their order; a listed MAC that did not answer has no unit but a number.
    QList<TBatchUnit> units;
    // links and keys run parallel to units and share its index. links holds the name shown in
    // messages, keys the identity looked up in an earlier report, so each branch below must append
    // to all three together.
    QStringList links;
    QStringList keys;
    QList<int> missing;
    // Stays null for serial ports. It is declared out here because the network units use it, and
    // the devices found through it, until fleet.Run returns.
    std::unique_ptr<TNetworkLink> link;
    if (serial) {
        for (const QString& port : SerialPorts(args)) {
            TBatchUnit unit;
            unit.Line = args.SerialLine(port);
            units << unit;
            links << port;
            keys << port;
        }
    } else {
        link = std::make_unique<TNetworkLink>(args.Search(), plan.Log, plan.Pacing);
        if (args.IsSet(QStringLiteral("macs"))) {
            const QStringList macs = ListedMacs(args);
            // The condition holds once every listed MAC has been found.
            link->Search([&] {
                return std::all_of(macs.begin(), macs.end(),
                                   [&](const QString& mac) { return link->Find(mac); });
            });
            for (const QString& note : link->SearchNotes())
                PrintErr(note);
            for (const QString& mac : macs) {
                TBatchUnit unit;
                unit.Device = link->Find(mac);
                // units.size() is read before the append below, so it is the index this unit is
                // about to get. A silent module that an earlier report shows as done is left out
                // here and counted as skipped further down.
                if (!unit.Device && !fleet.DoneBefore(mac))
                    missing << int(units.size());
                // Appended even without a device, so that later numbers do not shift: with A, B
                // and C listed and B silent, C is still unit 2 and gets the values for 2.
                units << unit;
                links << (unit.Device ? unit.Device->DsIp() : mac);
                keys << mac;
            }
        } else {
            link->Search();
            for (const QString& note : link->SearchNotes())
                PrintErr(note);
            QList<TDevice*> devices = link->Devices();
            if (devices.isEmpty())
                throw ECliError(ecNoLink, link->NothingFound());
            // Sorting by MAC makes the numbering, and with it the values of unit variables,
            // independent of the order in which the answers came in. Upper case on both sides
            // keeps "0a" and "0B" in order whatever case the devices report.
            std::sort(devices.begin(), devices.end(), [](const TDevice* a, const TDevice* b) {
                return a->DsMac().toUpper() < b->DsMac().toUpper();
            });
            for (TDevice* device : devices) {
                TBatchUnit unit;
                unit.Device = device;
                units << unit;
                links << device->DsIp();
                keys << device->DsMac().toUpper();
            }
        }
    }
    // Has to run before the outcomes for missing modules are made, as those copy the Targets
    // filled in here. It also covers units that will be skipped or were not found.
    FillTargets(units, profile, links);
    QList<TFleetOutcome> unreached;
    for (int i : missing)
        unreached << NotFound(i, keys[i], units[i].Targets);

    // Each unit ends up in one of three groups: skipped, to run, or already in unreached. With
    // five MACs listed, two done before and one silent, skipped is 2, toRun holds two and
    // unreached one.
    QList<int> toRun;
    int skipped = 0;
    for (int i = 0; i < units.size(); ++i) {
        if (fleet.DoneBefore(keys[i]))
            ++skipped;
        else if (serial || units[i].Device)
            toRun << i;
    }
    // Asked only for --udp-all, where the search itself decides which modules exist. With --macs
    // each absent module already has an outcome of its own.
    const bool maybeMissing = link && !args.IsSet(QStringLiteral("macs")) && link->HeardUnread();
    // Serial ports all go at once, each on its own thread.
    const int code = fleet.Run(
        toRun, serial ? int(units.size()) : fleet.Jobs(),
        [&](int AiUnit) {
            return serial ? MakeSerialBatchUnit(AiUnit, units[AiUnit], plan)
                          : MakeNetworkBatchUnit(*link, AiUnit, units[AiUnit], plan);
        },
        unreached, skipped);
    // Replaces only a success, so a failure code from the run is kept. It comes after Run so that
    // the modules that were found have been dealt with by then.
    if (code == ecOk && maybeMissing)
        throw ECliError(ecFailed, TNetworkLink::UnreadMayBeMissing());
    return code;
}
