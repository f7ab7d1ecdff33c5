#include "uCliArgs.h"

#include "uCliError.h"
#include "uConsole.h"
#include "uIniSearch.h"
#include "uPublic.h"

namespace {

// The search's wait when none is given: as long as the window gives the answers.
constexpr int DefaultSearchWaitMs = 500;
constexpr int DefaultBaud = 115200;
constexpr int MaxBaud = 4000000;

// Marked noreturn so that callers may go on as if the value were good: the last branch on parity
// in SerialLine needs no return after it.
[[noreturn]] void Usage(const QString& AsMessage)
{
    throw ECliError(ecUsage, AsMessage);
}

} // namespace

TCliArgs::TCliArgs(const QString& AsCommand, const QString& AsDescription, const QString& AsSyntax)
    : FsCommand(AsCommand)
    , FsSyntax(AsSyntax)
{
    FParser.setApplicationDescription(AsDescription);
    FParser.addHelpOption();
}

void TCliArgs::AddSerialLine(bool APortOption)
{
    if (APortOption)
        Add({"port", "Serial port of the module (a device path such as /dev/ttyUSB0, or COM3).", "P"});
    Add({"baud", QStringLiteral("Baud rate of the serial line (default %1).").arg(DefaultBaud), "N"});
    Add({"parity", "Parity of the serial line: none, even or odd (default none).", "P"});
    Add({"stop-bits", "Stop bits of the serial line: 1 or 2 (default 1).", "N"});
}

void TCliArgs::AddSearch(const QString& AsPortOption, const QString& AsWaitOption)
{
    FsSearchPortOption = AsPortOption;
    FsSearchWaitOption = AsWaitOption;
    Add({"word", QStringLiteral("Search word (default %1).").arg(QLatin1String(DefaultSearchWord)), "W"});
    Add({AsPortOption, QStringLiteral("UDP port of the search (default %1).").arg(DefaultSearchPort), "N"});
    Add({AsWaitOption,
         QStringLiteral("How long to wait for answers to the search, in ms (default %1); while answers "
                        "still arrive, up to %2 times as long.")
             .arg(DefaultSearchWaitMs)
             .arg(TNetworkLink::MaxWaitFactor),
         "MS"});
}

void TCliArgs::AddVerbose()
{
    Add({{"v", "verbose"}, "Log everything sent and received to standard error."});
}

bool TCliArgs::Parse(const QStringList& AArgs)
{
    // The parser takes the first entry for the program's name, so one is put in front of AArgs.
    // Unlike process(), parse() neither prints nor exits, which leaves errors and help to the code
    // below.
    if (!FParser.parse(QStringList{QStringLiteral("tarvo ") + FsCommand} + AArgs))
        Usage(FParser.errorText() + QStringLiteral(" (see tarvo %1 --help)").arg(FsCommand));
    // Asked before the positional arguments are checked, so --help with a stray word still prints
    // the help; an unknown option has already been refused above.
    if (FParser.isSet(QStringLiteral("help"))) {
        // The parser's own usage line names the program only.
        QString help = FParser.helpText();
        // Cuts off the first line. Without a line break indexOf gives -1, and mid(0) keeps the
        // whole text.
        help = help.mid(help.indexOf(QLatin1Char('\n')) + 1);
        PrintOut(QStringLiteral("Usage: tarvo %1 [options] %2\n%3").arg(FsCommand, FsSyntax, help).trimmed());
        return false;
    }
    if (FsSyntax.isEmpty() && !FParser.positionalArguments().isEmpty())
        Usage(QStringLiteral("unexpected argument \"%1\"").arg(FParser.positionalArguments().first()));
    return true;
}

QString TCliArgs::Value(const QString& AsName) const
{
    return FParser.value(AsName);
}

// An absent option gives AiDefault without a range check. For --baud with 1 to 4000000, "9600"
// gives 9600, while "0", "9k6" and a number too large for an int, for which toInt clears ok, are
// refused.
int TCliArgs::Number(const QString& AsName, int AiMin, int AiMax, int AiDefault) const
{
    if (!FParser.isSet(AsName))
        return AiDefault;
    bool ok = false;
    const int value = FParser.value(AsName).trimmed().toInt(&ok);
    if (!ok || value < AiMin || value > AiMax)
        Usage(QStringLiteral("--%1 must be a whole number from %2 to %3, not \"%4\"")
                  .arg(AsName)
                  .arg(AiMin)
                  .arg(AiMax)
                  .arg(FParser.value(AsName)));
    return value;
}

QString TCliArgs::Mac(const QString& AsName) const
{
    // An absent option yields an empty text, which the check refuses, so ask IsSet first where the
    // address is optional.
    return Mac(AsName, FParser.value(AsName));
}

QString TCliArgs::Mac(const QString& AsName, const QString& AsValue) const
{
    // Separators are removed wherever they stand, so "aa-bb-cc:11:22:33" becomes "AABBCC112233".
    // The empty prefix lets any 12 hexadecimal digits through, and the message quotes the text as
    // it was typed.
    QString mac = AsValue;
    mac.remove(QLatin1Char(':')).remove(QLatin1Char('-')).remove(QLatin1Char(' '));
    if (!IsMacText(mac, QString()))
        Usage(QStringLiteral("--%1 must be a MAC address of 12 hexadecimal digits, not \"%2\"")
                  .arg(AsName, AsValue));
    return mac.toUpper();
}

QString TCliArgs::IPv4(const QString& AsName) const
{
    const QString ip = FParser.value(AsName);
    if (!IsIPv4Text(ip))
        Usage(
            QStringLiteral("--%1 must be an IPv4 address such as 192.168.1.20, not \"%2\"").arg(AsName, ip));
    return ip;
}

TrOpenCom TCliArgs::SerialLine(const QString& AsPort) const
{
    if (AsPort.trimmed().isEmpty())
        Usage(QStringLiteral("the serial port must not be empty"));
    TrOpenCom line;
    line.sComName = AsPort;
    line.BaudRate = quint32(Number(QStringLiteral("baud"), 1, MaxBaud, DefaultBaud));
    // Lower-cased first, so EVEN is taken too; an empty text, which is also what an absent option
    // gives, means none.
    const QString parity = FParser.value(QStringLiteral("parity")).toLower();
    if (parity.isEmpty() || parity == QLatin1String("none"))
        line.Parity = Parity_None;
    else if (parity == QLatin1String("even"))
        line.Parity = Parity_Even;
    else if (parity == QLatin1String("odd"))
        line.Parity = Parity_Odd;
    else
        Usage(QStringLiteral("--parity must be none, even or odd, not \"%1\"").arg(parity));
    line.StopBits = Number(QStringLiteral("stop-bits"), 1, 2, 1) == 2 ? StopBits_2 : StopBits_1;
    // Data bits and flow control are fixed; no option changes them.
    line.ByteSize = ByteSize_8;
    line.FcType = ftNone;
    return line;
}

void TCliArgs::AddAnswerPacing()
{
    Add({"timeout",
         QStringLiteral("How long a module has to answer before an order is sent again, in ms (default %1; "
                        "a module seen to answer slowly gets longer).")
             .arg(TTrx::DefaultTmrIntervalMs),
         "MS"});
    Add({"retries",
         QStringLiteral("How often an unanswered order is sent again before it has timed out (default %1).")
             .arg(TTrx::DefaultReSendNum),
         "N"});
}

TAnswerPacing TCliArgs::Pacing() const
{
    TAnswerPacing pacing;
    // The object's own initial values serve as the defaults, whereas the help text quotes the
    // constants of TTrx; the two have to agree for the help to be right.
    pacing.iTimeoutMs = quint32(Number(QStringLiteral("timeout"), 50, MaxWaitMs, int(pacing.iTimeoutMs)));
    pacing.iRetries = Number(QStringLiteral("retries"), 0, 100, pacing.iRetries);
    return pacing;
}

TSearchOptions TCliArgs::Search() const
{
    TSearchOptions options;
    options.sWord = FParser.isSet(QStringLiteral("word")) ? FParser.value(QStringLiteral("word"))
                                                          : QString::fromLatin1(DefaultSearchWord);
    if (options.sWord.isEmpty())
        Usage(QStringLiteral("--word must not be empty"));
    options.iPort = quint16(Number(FsSearchPortOption, 1, 65535, DefaultSearchPort));
    options.iWaitMs = Number(FsSearchWaitOption, 0, MaxWaitMs, DefaultSearchWaitMs);
    options.sWaitOption = FsSearchWaitOption;
    options.bVerbose = Verbose();
    return options;
}

void TCliArgs::RequireOneOf(const QStringList& ANames) const
{
    // An option given twice counts once here. With port and udp as the names, neither gives "one
    // of --port, --udp is needed" and both give "--port and --udp cannot be given together".
    QStringList given;
    for (const QString& name : ANames)
        if (FParser.isSet(name))
            given << QStringLiteral("--") + name;
    QStringList all;
    for (const QString& name : ANames)
        all << QStringLiteral("--") + name;
    if (given.isEmpty())
        Usage(QStringLiteral("one of %1 is needed").arg(all.join(QStringLiteral(", "))));
    if (given.size() > 1)
        Usage(QStringLiteral("%1 cannot be given together").arg(given.join(QStringLiteral(" and "))));
}
