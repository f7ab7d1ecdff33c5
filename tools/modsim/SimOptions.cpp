/*
 * Turns the command line into a TSimOptions, or into an error text when a value cannot be used.
 * One table of switches serves both the parser and the help text, so the two list the same
 * options. Parsing first settles syntax errors, help and stray arguments, then copies texts and
 * flags, then checks numbers and addresses. Helpers for numbers and per-module lists write their
 * own message to *AError and report failure, and the parse ends without options.
 */
#include "SimOptions.h"

#include "QuitSignals.h"
#include "uIniSearch.h"

#include <QCommandLineParser>
#include <QHostAddress>

namespace {

// Holds each switch as a named member, so that the code reading a value refers to the member
// rather than repeating the switch's spelling. The order of the members does not matter to the
// help text, which follows All().
struct TSwitches
{
    QCommandLineOption help{{"h", "help"}, "Show this text."};
    // Serial side
    QCommandLineOption link{
        "link", "Also make a symbolic link at PATH to the pseudo-terminal (removed on exit).", "PATH"};
    QCommandLineOption state{"state", "Keep the serial module's parameters in FILE (WORD=value lines).",
                             "FILE"};
    // The default given here is what value() returns when the switch is absent, so Count checks
    // "115200" like typed text. The number passed to Count as its own default is not used for such
    // a switch.
    QCommandLineOption baud{"baud", "Pace the serial replies at N baud, 10 bits per byte (default 115200).",
                            "N", "115200"};
    QCommandLineOption stdinLifeline = StdinLifelineOption();
    QCommandLineOption pty{"pty", "Play the serial module even when network modules are played."};
    // Identity
    QCommandLineOption fwVersion{"fw-version", "Firmware version text of every module (default V1.0.2).",
                                 "TEXT"};
    QCommandLineOption udpFwVersion{"udp-fw-version",
                                    "Network module number N (from 0) reports this firmware version instead "
                                    "(may be repeated).",
                                    "N:TEXT"};
    QCommandLineOption nid{"nid",
                           "Node id of the serial module (default 00000001); a network module's "
                           "is the last 8 digits of its MAC.",
                           "TEXT"};
    // Misbehaviour
    QCommandLineOption echo{"echo", "Echo each received command line before its reply."};
    QCommandLineOption splitMs{"split-ms", "Send each reply in two halves with a pause of N ms between.",
                               "N"};
    QCommandLineOption silent{"silent", "Never answer these command words (comma separated).", "WORDS"};
    QCommandLineOption silentSets{"silent-sets",
                                  "Never answer a new value of these command words (comma separated); "
                                  "their queries are answered.",
                                  "WORDS"};
    QCommandLineOption lateMs{"late-ms", "Answer only after N ms.", "N"};
    QCommandLineOption garbageBps{"garbage-bps", "Send random bytes at about N bytes/s on the serial line.",
                                  "N"};
    // Has no default value for the parser, so the 10 named in the text comes from the call to
    // Count. Change both together.
    QCommandLineOption garbageSeconds{"garbage-seconds",
                                      "Stop the random bytes after S seconds (default 10).", "S"};
    QCommandLineOption noHandshake{"no-handshake", "Never answer \"+++\"."};
    QCommandLineOption unplugAfterMs{"unplug-after-ms", "Pull the serial line after N ms, then exit.", "N"};
    QCommandLineOption restartMs{
        "restart-ms", "After AT+Z and its OK, the serial module restarts and hears nothing for N ms.", "N"};
    QCommandLineOption restartAnswerMs{
        "restart-answer-ms", "Answer AT+Z only N ms after it; the restart happens all the same.", "N"};
    QCommandLineOption vanishAfterRestart{"vanish-after-restart",
                                          "After AT+Z and its OK, never answer anything again."};
    QCommandLineOption handshakeSplitMs{
        "handshake-split-ms", "Send \"+OK\" of the handshake as \"+O\" and \"K\", N ms apart.", "N"};
    QCommandLineOption handshakeLeftover{"handshake-leftover",
                                         "Send \"a\" after \"K\\r\\n\", the tail of an earlier answer."};
    QCommandLineOption strictBaud{
        "strict-baud", "The serial module hears only a line set to the speed of its applied UART value."};
    QCommandLineOption udpMute{"udp-mute",
                               "Network module number N (from 0) answers the search but no AT text (may be "
                               "repeated).",
                               "N"};
    QCommandLineOption udpHandshake{
        "udp-handshake",
        "Network module number N (from 0) starts in transparent mode and takes AT "
        "text only after the \"+++\" / \"a\" handshake, as a serial module "
        "does (may be repeated).",
        "N"};
    QCommandLineOption refuse{"refuse",
                              "Refuse every value of these command words, or the command itself "
                              "(Z, ENTM, RELD, VER, NID; comma separated).",
                              "WORDS"};
    QCommandLineOption udpRefuse{"udp-refuse",
                                 "Network module number N (from 0) refuses every value of these command "
                                 "words (may be repeated).",
                                 "N:WORDS"};
    QCommandLineOption udpSilent{"udp-silent",
                                 "Network module number N (from 0) never answers these command words (may be "
                                 "repeated).",
                                 "N:WORDS"};
    // Network side
    QCommandLineOption udpPort{"udp-port", "UDP port of the network modules (default 48899).", "N", "48899"};
    QCommandLineOption udpModules{"udp-modules", "Play N network modules on consecutive addresses.", "N"};
    // This default is read only when --udp-modules asks for at least one module.
    QCommandLineOption udpBaseIp{"udp-base-ip", "First address of --udp-modules (default 127.0.0.2).", "IP",
                                 "127.0.0.2"};
    QCommandLineOption udpAddr{"udp-addr", "Play one network module on IP (may be repeated).", "IP"};
    // The default appears here only as text for the reader; ParseSimOptions fills it in when the
    // switch is absent.
    QCommandLineOption searchWord{"search-word",
                                  "Search word the network modules answer (default " +
                                      QString::fromLatin1(DefaultSearchWord) + ").",
                                  "W"};
    // The default named here is the initial value of TSimOptions::baseName, which stays when the
    // switch is absent.
    QCommandLineOption name{
        "name", "Name of the network modules, followed by -<number> (default Tarvo-LoRa).", "TEXT"};
    QCommandLineOption stateDir{"state-dir", "Keep each network module's parameters in DIR/<MAC>.state.",
                                "DIR"};
    QCommandLineOption nameWithSpace{"name-with-space", "Search reply names hold a space, unquoted."};
    QCommandLineOption quotedName{"quoted-name", "Search reply names hold a space, in double quotes."};
    QCommandLineOption swapNameMac{"swap-name-mac", "Search replies give the name before the MAC."};
    QCommandLineOption badIp{"bad-ip", "Search replies carry an invalid IP field."};

    // A new switch must be added here as well as above. The parser rejects an option it was not
    // given as unknown, and isSet() is false for it. The order here is the order of the help text.
    QList<QCommandLineOption> All() const
    {
        return {help,
                link,
                state,
                baud,
                stdinLifeline,
                pty,
                fwVersion,
                nid,
                echo,
                splitMs,
                silent,
                lateMs,
                garbageBps,
                garbageSeconds,
                noHandshake,
                unplugAfterMs,
                restartMs,
                strictBaud,
                udpPort,
                udpModules,
                udpBaseIp,
                udpAddr,
                searchWord,
                name,
                stateDir,
                udpMute,
                nameWithSpace,
                quotedName,
                swapNameMac,
                badIp,
                refuse,
                udpRefuse,
                udpFwVersion,
                udpHandshake,
                silentSets,
                restartAnswerMs,
                vanishAfterRestart,
                handshakeSplitMs,
                handshakeLeftover,
                udpSilent};
    }
};

// Called by both ParseSimOptions and SimHelpText, each with a parser of its own, so the help text
// cannot drift from what is accepted.
void Describe(QCommandLineParser& AParser, const TSwitches& ASwitches)
{
    AParser.setApplicationDescription(
        "Plays Tarvo LoRa modules for the configuration tool: one module on a pseudo-terminal (its\n"
        "path is printed first, as \"PTY <path>\"), and network modules answering the UDP search and\n"
        "AT text (one \"UDP <ip>:<port> <MAC>\" line each). Runs until SIGTERM or SIGINT.");
    AParser.addOptions(ASwitches.All());
}

// A whole number from AiMin up, or nothing with *AError describing the switch.
std::optional<int> Count(const QCommandLineParser& AParser, const QCommandLineOption& AOption, int AiMin,
                         int AiDefault, QString* AError)
{
    // Without the switch there are two cases: --late-ms has no parser default and gives AiDefault,
    // while --baud has one and goes on to be parsed below.
    if (!AParser.isSet(AOption) && AOption.defaultValues().isEmpty())
        return AiDefault;
    bool ok = false;
    const int value = AParser.value(AOption).toInt(&ok);
    // toInt fails on text such as "10x" and on numbers too large for an int, so both give the same
    // message as a value below AiMin. When a switch is repeated, value() gives the last one.
    if (ok && value >= AiMin)
        return value;
    *AError = QStringLiteral("--%1 needs a whole number of at least %2, not \"%3\"")
                  .arg(AOption.names().constLast())
                  .arg(AiMin)
                  .arg(AParser.value(AOption));
    return std::nullopt;
}

// The module numbers given with a repeatable switch, or false with *AError describing the switch.
bool ModuleNumbers(const QCommandLineParser& AParser, const QCommandLineOption& AOption, QList<int>& ANumbers,
                   QString* AError)
{
    for (const QString& number : AParser.values(AOption)) {
        bool ok = false;
        const int module = number.toInt(&ok);
        // The text "-1" converts well, so the sign needs its own test. Numbers read before a bad
        // one stay in ANumbers, which does no harm because the caller then gives up the whole
        // parse.
        if (!ok || module < 0) {
            *AError = QStringLiteral("--%1 needs a module number of at least 0, not \"%2\"")
                          .arg(AOption.names().constLast(), number);
            return false;
        }
        ANumbers << module;
    }
    return true;
}

// The command words given per network module with a repeatable "N:WORDS" switch, or false with
// *AError describing the switch.
bool ModuleWords(const QCommandLineParser& AParser, const QCommandLineOption& AOption,
                 QHash<int, QStringList>& AWords, QString* AError)
{
    for (const QString& given : AParser.values(AOption)) {
        bool ok = false;
        // For "3:ch,pwr" the part before the first colon gives module 3, and the rest becomes CH
        // and PWR. Text without a colon has an empty rest and is refused for lack of words.
        const int module = given.section(QLatin1Char(':'), 0, 0).toInt(&ok);
        const QStringList words =
            given.section(QLatin1Char(':'), 1).toUpper().split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (!ok || module < 0 || words.isEmpty()) {
            *AError = QStringLiteral("--%1 needs a module number and words, such as 3:CH,PWR, not \"%2\"")
                          .arg(AOption.names().constLast(), given);
            return false;
        }
        // Appends rather than replaces, so "3:CH" and "3:PWR" given separately equal "3:CH,PWR".
        // The first use of a module number creates an empty list.
        AWords[module] += words;
    }
    return true;
}

} // namespace

QStringList ConsecutiveAddresses(const QString& AsFirst, int AiCount)
{
    QHostAddress first;
    // setAddress also accepts IPv6 text, which the protocol test turns away because the counting
    // below works on 32-bit addresses.
    if (!first.setAddress(AsFirst) || first.protocol() != QAbstractSocket::IPv4Protocol)
        return {};
    const quint64 start = first.toIPv4Address();
    if (start + quint64(AiCount) - 1 > 0xFFFFFFFFull)
        return {};
    QStringList addresses;
    for (int i = 0; i < AiCount; ++i)
        addresses << QHostAddress(quint32(start + i)).toString();
    return addresses;
}

// Checks in stages and stops at the first stage that fails. The options are returned only at the
// end, so a caller never gets a partly checked set.
std::optional<TSimOptions> ParseSimOptions(const QStringList& AArguments, QString* AError)
{
    TSwitches switches;
    QCommandLineParser parser;
    Describe(parser, switches);
    // An empty *AError is how the caller tells a request for help from a failure, so text left
    // from before must not survive.
    AError->clear();
    // parse() skips the first entry as the program's name, so one is put in front of the
    // arguments. Unlike process(), it reports errors here instead of ending the program.
    if (!parser.parse(QStringList{"tarvo-modsim"} + AArguments)) {
        *AError = parser.errorText();
        return std::nullopt;
    }
    // Comes before the test for stray arguments, so help is given even beside one. An unknown
    // option has already failed above and wins over help.
    if (parser.isSet(switches.help))
        return std::nullopt;
    if (!parser.positionalArguments().isEmpty()) {
        *AError = QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first());
        return std::nullopt;
    }

    TSimOptions options;
    options.linkPath = parser.value(switches.link);
    options.statePath = parser.value(switches.state);
    options.stdinLifeline = parser.isSet(switches.stdinLifeline);
    options.searchWord = parser.isSet(switches.searchWord) ? parser.value(switches.searchWord)
                                                           : QString::fromLatin1(DefaultSearchWord);
    // Set only when given, as value() would otherwise replace the member's initial value with an
    // empty text. The same holds for the version and the node id below.
    if (parser.isSet(switches.name))
        options.baseName = parser.value(switches.name);
    options.stateDir = parser.value(switches.stateDir);
    if (parser.isSet(switches.fwVersion))
        options.identity.version = parser.value(switches.fwVersion);
    for (const QString& version : parser.values(switches.udpFwVersion)) {
        bool ok = false;
        // For "3:V2.0.0" this gives module 3 and the text V2.0.0. Only the first colon separates,
        // so the version may hold colons itself.
        const int module = version.section(QLatin1Char(':'), 0, 0).toInt(&ok);
        const QString text = version.section(QLatin1Char(':'), 1);
        if (!ok || module < 0 || text.isEmpty()) {
            *AError =
                QStringLiteral("--udp-fw-version needs a module number and a version, such as 3:V2.0.0, "
                               "not \"%1\"")
                    .arg(version);
            return std::nullopt;
        }
        // Assigns, so the last version given for a module counts, unlike the word lists, which
        // grow with each use.
        options.moduleVersions[module] = text;
    }
    if (parser.isSet(switches.nid))
        options.identity.nodeId = parser.value(switches.nid);

    TMisbehaviour& mis = options.misbehaviour;
    mis.echo = parser.isSet(switches.echo);
    mis.noHandshake = parser.isSet(switches.noHandshake);
    mis.strictBaud = parser.isSet(switches.strictBaud);
    mis.vanishAfterRestart = parser.isSet(switches.vanishAfterRestart);
    mis.handshakeLeftover = parser.isSet(switches.handshakeLeftover);
    mis.nameWithSpace = parser.isSet(switches.nameWithSpace);
    mis.quotedName = parser.isSet(switches.quotedName);
    mis.swapNameMac = parser.isSet(switches.swapNameMac);
    mis.badIp = parser.isSet(switches.badIp);
    // The switch may be repeated and each use may hold several words: "ch, pwr" and "nid" together
    // give CH, PWR and NID. Words are stored trimmed and in upper case.
    for (const QString& words : parser.values(switches.silent))
        for (const QString& word : words.split(QLatin1Char(','), Qt::SkipEmptyParts))
            mis.silentWords << word.trimmed().toUpper();
    for (const QString& words : parser.values(switches.silentSets))
        for (const QString& word : words.split(QLatin1Char(',')))
            mis.silentSetWords << word.trimmed().toUpper();
    for (const QString& words : parser.values(switches.refuse))
        for (const QString& word : words.split(QLatin1Char(','), Qt::SkipEmptyParts))
            mis.refusedWords << word.trimmed().toUpper();
    // The second call runs only if the first succeeded, so the message in *AError belongs to the
    // switch that failed first.
    if (!ModuleWords(parser, switches.udpRefuse, mis.moduleRefusals, AError) ||
        !ModuleWords(parser, switches.udpSilent, mis.moduleSilences, AError))
        return std::nullopt;

    // All the numbers are read before the results are tested together. With several bad values,
    // *AError therefore describes the last bad one in this order, not the first one typed.
    const auto baud = Count(parser, switches.baud, 1, 115200, AError);
    const auto splitMs = Count(parser, switches.splitMs, 0, 0, AError);
    const auto lateMs = Count(parser, switches.lateMs, 0, 0, AError);
    const auto garbageBps = Count(parser, switches.garbageBps, 0, 0, AError);
    const auto garbageSeconds = Count(parser, switches.garbageSeconds, 0, 10, AError);
    const auto unplugAfterMs = Count(parser, switches.unplugAfterMs, 0, 0, AError);
    const auto restartMs = Count(parser, switches.restartMs, 0, 0, AError);
    const auto restartAnswerMs = Count(parser, switches.restartAnswerMs, 0, 0, AError);
    const auto handshakeSplitMs = Count(parser, switches.handshakeSplitMs, 0, 0, AError);
    const auto udpPort = Count(parser, switches.udpPort, 1, 48899, AError);
    const auto udpModules = Count(parser, switches.udpModules, 0, 0, AError);
    // Tests whether a value is present, not whether it differs from zero, so --late-ms 0 passes.
    if (!baud || !splitMs || !lateMs || !garbageBps || !garbageSeconds || !unplugAfterMs || !restartMs ||
        !restartAnswerMs || !handshakeSplitMs || !udpPort || !udpModules)
        return std::nullopt;
    // Kept after the test above, since a message written here must not be mixed up with one from
    // the numbers.
    if (!ModuleNumbers(parser, switches.udpMute, mis.mutedModules, AError) ||
        !ModuleNumbers(parser, switches.udpHandshake, mis.handshakeModules, AError))
        return std::nullopt;
    // Count has only a lower limit, so the upper one is checked here, before the value is narrowed
    // to quint16; 65536 would become 0.
    if (*udpPort > 65535) {
        *AError = QStringLiteral("--udp-port must be at most 65535");
        return std::nullopt;
    }
    options.baud = *baud;
    mis.splitMs = *splitMs;
    mis.lateMs = *lateMs;
    mis.garbageBps = *garbageBps;
    mis.garbageSeconds = *garbageSeconds;
    mis.unplugAfterMs = *unplugAfterMs;
    mis.restartMs = *restartMs;
    mis.restartAnswerMs = *restartAnswerMs;
    mis.handshakeSplitMs = *handshakeSplitMs;
    options.udpPort = quint16(*udpPort);

    if (*udpModules > 0) {
        options.udpAddresses = ConsecutiveAddresses(parser.value(switches.udpBaseIp), *udpModules);
        if (options.udpAddresses.isEmpty()) {
            *AError = QStringLiteral("--udp-base-ip \"%1\" cannot start %2 consecutive IPv4 addresses")
                          .arg(parser.value(switches.udpBaseIp))
                          .arg(*udpModules);
            return std::nullopt;
        }
    }
    for (const QString& address : parser.values(switches.udpAddr)) {
        // A range of one address serves as the test for valid IPv4 text. The text is then kept as
        // typed and placed after the addresses from --udp-modules, so the two switches can be
        // combined.
        if (ConsecutiveAddresses(address, 1).isEmpty()) {
            *AError = QStringLiteral("--udp-addr \"%1\" is no IPv4 address").arg(address);
            return std::nullopt;
        }
        options.udpAddresses << address;
    }
    // The serial module is the default when no network module is asked for. Once there are network
    // addresses, it is played only with --pty. This has to follow both ways of filling
    // udpAddresses.
    options.playPty = options.udpAddresses.isEmpty() || parser.isSet(switches.pty);
    return options;
}

// Needs no arguments and no earlier parse; it describes the switches to a fresh parser and takes
// the text from that.
QString SimHelpText()
{
    TSwitches switches;
    QCommandLineParser parser;
    Describe(parser, switches);
    return parser.helpText();
}
