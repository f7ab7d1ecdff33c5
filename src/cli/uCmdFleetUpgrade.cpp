/*
 * Upgrades the firmware of several network modules in one run. The options become a list of
 * targets, each a MAC that may still lack its addresses, and a search fills those gaps or adds the
 * modules it finds. Each target is then skipped as done earlier, given a ready outcome because it
 * cannot be reached, or put on the list to run. The modules to run share one upgrade server, which
 * is configured first and then started before the fleet command makes a unit for each.
 * IsFleetUpgrade tells from the parsed options whether a command line belongs here.
 */
#include "uCmdFleetUpgrade.h"

#include "uCliArgs.h"
#include "uCliError.h"
#include "uConsole.h"
#include "uDevice.h"
#include "uFleetCommand.h"
#include "uFleetUpgrade.h"
#include "uLocalIPs.h"
#include "uPublic.h"
#include "uRenovaAttempt.h"
#include "uRenovaSvr.h"
#include "uUpgradeServer.h"
#include "uVersionCheck.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>

namespace {

constexpr int TagSize = 4;
constexpr int MaxWaitSeconds = 3600;
// Every module of a usual fleet at once; the TFTP server takes more transfers than this.
constexpr int DefaultUpgradeJobs = 20;

// The firmware file cut in two: Tag and Image joined give the file again. Tag is only checked for
// being blank, while Image goes into the plan. The hash covers both parts, so it does not match a
// hash taken over Image alone.
struct TFirmware
{
    QByteArray Tag;
    QByteArray Image;
    QString sSha256; // of the whole file
};

// Read whole before any module is woken, so that no module is woken for a file it would refuse.
TFirmware ReadFirmware(const QString& AsFileName)
{
    QFile file(AsFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ECliError(
            ecUsage, QStringLiteral("--file \"%1\" cannot be read: %2").arg(AsFileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    // The file must be longer than the tag: one of 4 bytes is refused, one of 5 passes with an
    // image of a single byte.
    if (bytes.size() <= TagSize)
        throw ECliError(ecUsage, QStringLiteral("--file \"%1\" holds no image after its %2-byte tag")
                                     .arg(AsFileName)
                                     .arg(TagSize));
    TFirmware firmware{
        bytes.left(TagSize), bytes.mid(TagSize),
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())};
    // Blank flash or a zeroed header: the file was cut from the wrong place.
    if (firmware.Tag == QByteArray(TagSize, '\0') || firmware.Tag == QByteArray(TagSize, '\xFF'))
        throw ECliError(ecUsage,
                        QStringLiteral("--file \"%1\" has no firmware tag (its first %2 bytes are blank)")
                            .arg(AsFileName)
                            .arg(TagSize));
    return firmware;
}

// The MAC, and the IP addresses in order (the module's, then perhaps the local one), of each line
// that names a MAC: the lines of tarvo search, or "MAC IP" lines.
QList<TUpgradeTarget> TargetsFromFile(const QString& AsFileName)
{
    QFile file(AsFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ECliError(
            ecUsage,
            QStringLiteral("--macs-from \"%1\" cannot be read: %2").arg(AsFileName, file.errorString()));
    QList<TUpgradeTarget> targets;
    // Colons and hyphens are not separators, so a MAC written with them stays one token. The class
    // \s includes CR, so lines ending in CR LF leave nothing behind.
    const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        TUpgradeTarget target;
        QStringList ips;
        // The token is a copy because its separators are removed below. Addresses are recognised
        // first and kept in order; other words on the line are ignored, which lets search output
        // be read as it is.
        for (QString token : line.split(separators, Qt::SkipEmptyParts)) {
            if (IsIPv4Text(token)) {
                ips << token;
                continue;
            }
            token.remove(QLatin1Char(':')).remove(QLatin1Char('-'));
            // Only the first MAC of a line counts. It is stored without separators and in upper
            // case, so "aa-bb-cc-00-11-22" becomes "AABBCC001122".
            if (target.sMac.isEmpty() && IsMacText(token, QString()))
                target.sMac = token.toUpper();
        }
        if (target.sMac.isEmpty())
            continue;
        // value() gives an empty string where the list is too short. A line with a MAC alone thus
        // leaves both addresses empty, and an empty sIp later makes RunFleetUpgrade search for the
        // module.
        target.sIp = ips.value(0);
        target.sLocalIp = ips.value(1);
        targets << target;
    }
    if (targets.isEmpty())
        throw ECliError(ecUsage, QStringLiteral("--macs-from \"%1\" names no MAC").arg(AsFileName));
    return targets;
}

// Targets from the file come first, then those of --mac, which carry no address and so need the
// search. The list may be empty, which RunFleetUpgrade accepts only with --all-found.
QList<TUpgradeTarget> NamedTargets(const TCliArgs& AArgs)
{
    QList<TUpgradeTarget> targets;
    if (AArgs.IsSet(QStringLiteral("macs-from")))
        targets = TargetsFromFile(AArgs.Value(QStringLiteral("macs-from")));
    for (const QString& mac : AArgs.Values(QStringLiteral("mac"))) {
        TUpgradeTarget target;
        target.sMac = AArgs.Mac(QStringLiteral("mac"), mac);
        targets << target;
    }
    // Compares each target with those before it, across both sources, so that no module gets two
    // units in the same run.
    for (int i = 0; i < targets.size(); ++i)
        for (int j = 0; j < i; ++j)
            if (targets[i].sMac == targets[j].sMac)
                throw ECliError(ecUsage, QStringLiteral("%1 is named twice").arg(targets[i].sMac));
    return targets;
}

} // namespace

// Adds just the options special to several modules. RunFleetUpgrade also reads --file, --mac,
// --ip, --local-ip, --timeout and --no-check-mac, which must have been added to the same arguments
// before they are parsed.
void AddFleetUpgradeOptions(TCliArgs& AArgs)
{
    AArgs.Add({"macs-from",
               "Upgrade the modules named in FILE, one a line: the output of tarvo search, or a MAC "
               "with, where known, the module's IP address.",
               "FILE"});
    AArgs.Add({"all-found", "Upgrade every module that answers the search."});
    AArgs.Add({"verify-version",
               QStringLiteral("After the restart, read the firmware version back (within %1 s) and count "
                              "the module upgraded only when it is V.")
                   .arg(TVersionCheck::DefaultWaitSeconds),
               "V"});
    TFleetCommand::AddOptions(AArgs, DefaultUpgradeJobs);
    AArgs.AddSearch(QStringLiteral("udp-port"), QStringLiteral("udp-wait"));
}

// True when an option that only makes sense for a fleet is set, or when --mac is given more than
// once. A single --mac counts too if --ip is absent, because its address then has to be searched
// for; with --ip it does not.
bool IsFleetUpgrade(const TCliArgs& AArgs)
{
    for (const char* name : {"macs-from", "all-found", "jobs", "report", "format", "jsonl", "resume"})
        if (AArgs.IsSet(QLatin1String(name)))
            return true;
    const auto macs = AArgs.Values(QStringLiteral("mac")).size();
    return macs > 1 || (macs == 1 && !AArgs.IsSet(QStringLiteral("ip")));
}

int RunFleetUpgrade(const TCliArgs& AArgs)
{
    if (!AArgs.IsSet(QStringLiteral("file")))
        throw ECliError(ecUsage, QStringLiteral("--file is needed"));
    if (AArgs.IsSet(QStringLiteral("ip")))
        throw ECliError(ecUsage, QStringLiteral("--ip names one module; for several, give their addresses in "
                                                "--macs-from, or let the search find them"));
    if (!AArgs.IsSet(QStringLiteral("all-found")) && !AArgs.IsSet(QStringLiteral("macs-from")) &&
        !AArgs.IsSet(QStringLiteral("mac")))
        throw ECliError(ecUsage, QStringLiteral("one of --mac, --macs-from or --all-found is needed"));
    const QString fileName = AArgs.Value(QStringLiteral("file"));
    const int waitSeconds =
        AArgs.Number(QStringLiteral("timeout"), 1, MaxWaitSeconds, TRenovaAttempt::DefaultWaitSeconds);
    const QString localIp =
        AArgs.IsSet(QStringLiteral("local-ip")) ? AArgs.IPv4(QStringLiteral("local-ip")) : QString();
    const TFirmware firmware = ReadFirmware(fileName);
    QList<TUpgradeTarget> targets = NamedTargets(AArgs);
    TFleetCommand fleet(AArgs, UpgradeCsvHeader(), DefaultUpgradeJobs);

    // Modules without an address, or all of them, are found by a search.
    const bool searchAll = AArgs.IsSet(QStringLiteral("all-found"));
    // False for an empty list, so with --all-found alone it is searchAll that starts the search.
    const bool unresolved =
        std::any_of(targets.begin(), targets.end(), [](const TUpgradeTarget& t) { return t.sIp.isEmpty(); });
    bool maybeMissing = false;
    if (searchAll || unresolved) {
        // The link lives only in this block. What is needed from its devices is copied into the
        // targets, and no device pointer may be kept beyond it.
        TNetworkLink link(AArgs.Search(), nullptr);
        // With --all-found the condition is never true, since nobody knows how many modules are
        // still to answer. Otherwise it holds once every target has an address or has been found.
        link.Search([&] {
            return !searchAll && std::all_of(targets.begin(), targets.end(), [&](const TUpgradeTarget& t) {
                return !t.sIp.isEmpty() || link.Find(t.sMac);
            });
        });
        for (const QString& note : link.SearchNotes())
            PrintErr(note);
        maybeMissing = searchAll && link.HeardUnread();
        if (searchAll) {
            // Adds the modules not named already, so a named one keeps its place and the addresses
            // given for it. The new entries have empty addresses, which the loop below fills in.
            for (const TDevice* device : link.Devices())
                if (std::none_of(targets.begin(), targets.end(), [&](const TUpgradeTarget& t) {
                        return t.sMac.compare(device->DsMac(), Qt::CaseInsensitive) == 0;
                    }))
                    targets << TUpgradeTarget{device->DsMac().toUpper(), QString(), QString(), -1,
                                              device->DsVer()};
            if (targets.isEmpty())
                throw ECliError(ecNoLink, link.NothingFound());
        }
        // The version is taken from any module that answered, but the addresses only where none
        // was given: an address from the file wins over the one found. A target that stays silent
        // keeps its empty sIp and is sorted out later.
        for (TUpgradeTarget& target : targets) {
            const TDevice* device = link.Find(target.sMac);
            if (!device)
                continue;
            target.sVersion = device->DsVer();
            if (target.sIp.isEmpty()) {
                target.sIp = device->DsIp();
                target.sLocalIp = device->BindIP();
            }
        }
    }

    // The server logs through this sink, so it is declared before the plan that holds the server
    // and is destroyed after that plan.
    TConsoleLogSink log(AArgs.Verbose());
    TUpgradePlan plan;
    plan.sFileName = fileName;
    plan.Image = firmware.Image;
    plan.sImageSha256 = firmware.sSha256;

    QStringList localIps;
    GetLocalIPs(localIps);
    QList<int> toRun;
    QList<TFleetOutcome> unstarted;
    int skipped = 0;
    for (int i = 0; i < targets.size(); ++i) {
        TUpgradeTarget& target = targets[i];
        // A module named by its address is reached through the local address on its subnet, or
        // through the only one there is.
        if (target.sLocalIp.isEmpty() && localIp.isEmpty()) {
            target.sLocalIp = LocalIPOnSubnetOf(target.sIp);
            if (target.sLocalIp.isEmpty() && localIps.size() == 1)
                target.sLocalIp = localIps.first();
        } else if (target.sLocalIp.isEmpty()) {
            // --local-ip is only a fallback: a local address from the file or from the search
            // stays in force.
            target.sLocalIp = localIp;
        }
        // indexOf gives -1 both for an empty address and for one this computer does not have, so a
        // single test below catches both and only the message differs.
        target.iBindingIndex = int(localIps.indexOf(target.sLocalIp));
        // The earlier report is asked first, so a module already done counts as skipped even if it
        // is switched off now. The index i stays the unit number in either list, whatever was
        // skipped before it.
        if (fleet.DoneBefore(target.sMac))
            ++skipped;
        else if (target.sIp.isEmpty())
            unstarted << UpgradeOutcome(i, target, plan, QStringLiteral("no link"),
                                        QStringLiteral("did not answer the search"));
        else if (target.iBindingIndex < 0)
            unstarted << UpgradeOutcome(
                i, target, plan, QStringLiteral("no link"),
                target.sLocalIp.isEmpty()
                    ? QStringLiteral("no local address reaches it (give --local-ip)")
                    : QStringLiteral("%1 is no address of this computer").arg(target.sLocalIp));
        else
            toRun << i;
    }

    plan.Server = std::make_shared<TRenovaSvr>();
    plan.Server->CreatLogCtrl(&log);
    // Every module in flight may be fetching its image at the same time, each with its share.
    TTftpLimits limits;
    // The ceiling is raised when the jobs need more and is never lowered. If one client may hold 2
    // transfers, 20 jobs need 40, so a limit of 30 becomes 40 while one of 64 stays.
    limits.MaxTransfers = qMax(limits.MaxTransfers, fleet.Jobs() * limits.MaxTransfersPerClient);
    plan.Server->SetTftpLimits(limits);
    plan.iWaitSeconds = waitSeconds;
    plan.bNoChkMac = AArgs.IsSet(QStringLiteral("no-check-mac"));
    plan.OnStep = [&fleet](int AiUnit, const QString& AsLink, const QString& AsStep) {
        fleet.Step(AiUnit, AsLink, AsStep);
    };
    // The plan holds a bare pointer to the check, so its owner is declared outside the condition
    // and lasts until fleet.Run has returned.
    std::unique_ptr<TVersionCheck> versionCheck;
    if (AArgs.IsSet(QStringLiteral("verify-version"))) {
        versionCheck =
            std::make_unique<TVersionCheck>(AArgs.Value(QStringLiteral("verify-version")), AArgs.Search(),
                                            TAnswerPacing{}, TVersionCheck::DefaultWaitSeconds);
        plan.VersionCheck = versionCheck.get();
    }
    // With nothing to run the server is not started, but fleet.Run is still called, as it takes
    // the unstarted outcomes and the number skipped.
    if (!toRun.isEmpty())
        StartUpgradeServer(*plan.Server);
    // Units are made from targets by index through a reference, so the list must not be reordered
    // or changed in size from here on.
    const int code = fleet.Run(
        toRun, fleet.Jobs(), [&](int AiUnit) { return MakeUpgradeUnit(AiUnit, targets[AiUnit], plan); },
        unstarted, skipped);
    // With --all-found, a search that heard something unread cannot vouch for the list being
    // whole, so a success turns into ecFailed. A failure from the run keeps its own code.
    if (code == ecOk && maybeMissing)
        throw ECliError(ecFailed, TNetworkLink::UnreadMayBeMissing());
    return code;
}
