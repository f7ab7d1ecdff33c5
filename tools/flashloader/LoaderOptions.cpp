/*
 * Turns the argument list into TrLoaderOptions in one pass. ParseLoaderOptions pulls arguments
 * through a TArgumentReader, remembers the group opened last (-c, -d or -r) and uses it to decide
 * what a following option means. The helpers take their values from the same reader, so the
 * reading position and the error text are shared, and the first failure ends the parse. Required
 * options are checked after the loop, which leaves the order of the groups free.
 */
#include "LoaderOptions.h"

#include <algorithm>

namespace {

// The rates stm32flash can set on a serial port.
constexpr int Baudrates[] = {1200,   1800,   2400,   4800,   9600,   19200,   38400,   57600,  115200,
                             230400, 460800, 500000, 576000, 921600, 1000000, 1500000, 2000000};

// Walks the arguments once, front to back. It keeps a reference to the list and a pointer for the
// error text, so both must outlive it and the pointer must not be null. Next does not check the
// end; ask AtEnd first.
class TArgumentReader
{
public:
    TArgumentReader(const QStringList& AArguments, QString* AError)
        : FArguments(AArguments)
        , FsError(AError)
    {}

    bool AtEnd() const { return FiNext >= FArguments.size(); }
    QString Next() { return FArguments.at(FiNext++); }
    // The value after AsOption; false with the error set when there is none.
    bool Value(const QString& AsOption, QString* AsValue)
    {
        // A following word that starts with a dash counts as the next option, so "--pn --br 9600"
        // complains about --pn instead of taking "--br" as the port. Negative numbers are refused
        // the same way.
        if (AtEnd() || FArguments.at(FiNext).startsWith(QLatin1Char('-')))
            return Fail(AsOption + QStringLiteral(" needs a value"));
        *AsValue = Next();
        return true;
    }
    // Returns false in every case, so a caller can set the error and leave in one statement.
    bool Fail(const QString& AsWhy)
    {
        *FsError = AsWhy;
        return false;
    }

private:
    const QStringList& FArguments;
    QString* FsError;
    int FiNext = 0;
};

std::optional<quint32> HexAddress(QString AsText)
{
    if (AsText.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        AsText = AsText.mid(2);
    bool ok = false;
    const quint32 address = AsText.toUInt(&ok, 16);
    // The length is measured without the prefix: "0x08000000" leaves eight digits and passes,
    // while a ninth digit is refused even if it is a leading zero.
    if (!ok || AsText.size() > 8 || AsText.isEmpty())
        return std::nullopt;
    return address;
}

// Zero is let through here; options that cannot take it, such as --to, refuse it themselves.
std::optional<int> Number(const QString& AsText)
{
    bool ok = false;
    const int value = AsText.toInt(&ok);
    return ok && value >= 0 ? std::optional<int>(value) : std::nullopt;
}

bool ReadConnection(TArgumentReader& AReader, const QString& AsOption, TrLoaderOptions& AOptions)
{
    static const QStringList Options = {"--pn", "--br", "--db", "--pr", "--sb", "--ec", "--to"};
    QString value;
    // Unknown names must be turned away first, because the last branch below takes whatever is
    // left to be --to.
    if (!Options.contains(AsOption))
        return AReader.Fail(AsOption + QStringLiteral(" is no option of -c"));
    if (!AReader.Value(AsOption, &value))
        return false;
    // Converted for every option, also those that take text. An empty result matters just in the
    // branches that need a number, so "--pn ttyS0" is fine.
    const std::optional<int> number = Number(value);
    const QString bad = AsOption + QLatin1Char(' ') + value;
    if (AsOption == QLatin1String("--pn")) {
        AOptions.port = value;
    } else if (AsOption == QLatin1String("--br")) {
        if (!number || std::find(std::begin(Baudrates), std::end(Baudrates), *number) == std::end(Baudrates))
            return AReader.Fail(bad + QStringLiteral(": not a rate the serial port can be set to"));
        AOptions.baud = *number;
    } else if (AsOption == QLatin1String("--db")) {
        if (!number || *number < 5 || *number > 8)
            return AReader.Fail(bad + QStringLiteral(": data bits are 5 to 8"));
        AOptions.dataBits = *number;
    } else if (AsOption == QLatin1String("--pr")) {
        const QString parity = value.toUpper();
        if (parity != QLatin1String("NONE") && parity != QLatin1String("EVEN") &&
            parity != QLatin1String("ODD"))
            return AReader.Fail(bad + QStringLiteral(": parity is NONE, EVEN or ODD"));
        // The first letter in lower case is the form the line settings use: "EVEN" becomes 'e',
        // "NONE" becomes 'n'.
        AOptions.parity = parity.at(0).toLower().toLatin1();
    } else if (AsOption == QLatin1String("--sb")) {
        if (!number || (*number != 1 && *number != 2))
            return AReader.Fail(bad + QStringLiteral(": stop bits are 1 or 2"));
        AOptions.stopBits = *number;
    } else if (AsOption == QLatin1String("--ec")) {
        // Echo mode serves single-wire lines, on which every byte comes back.
        const QString echo = value.toUpper();
        if (echo != QLatin1String("OFF") && echo != QLatin1String("ON"))
            return AReader.Fail(bad + QStringLiteral(": echo is OFF or ON"));
        AOptions.echo = echo == QLatin1String("ON");
    } else if (!number || *number == 0) {
        return AReader.Fail(bad + QStringLiteral(": the time-out is a positive number of milliseconds"));
    } else {
        AOptions.timeoutMs = *number;
    }
    return true;
}

bool ReadAddress(TArgumentReader& AReader, std::optional<quint32>* AAddress)
{
    QString value;
    if (!AReader.Value(QStringLiteral("--a"), &value))
        return false;
    *AAddress = HexAddress(value);
    // An address that does not parse leaves the option empty, and the right-hand side then sets
    // the error and yields false.
    return AAddress->has_value() ||
           AReader.Fail(QStringLiteral("--a ") + value + QStringLiteral(": not a hexadecimal address"));
}

} // namespace

std::optional<TrLoaderOptions> ParseLoaderOptions(const QStringList& AArguments, QString* AError)
{
    TrLoaderOptions options;
    TArgumentReader reader(AArguments, AError);
    // The open group gives --a its meaning: after -d it is the load address, after -r the run
    // address.
    QString group;
    bool download = false;
    while (!reader.AtEnd()) {
        const QString argument = reader.Next();
        bool ok = true;
        if (argument == QLatin1String("-c") || argument == QLatin1String("-d") ||
            argument == QLatin1String("-r")) {
            group = argument;
            // Kept apart from the group, which a later -r or -i replaces, so the final check still
            // knows that -d was given.
            download = download || argument == QLatin1String("-d");
        } else if (argument == QLatin1String("-i")) {
            // The device option closes the open group: a "--" option after it is refused until -c,
            // -d or -r comes again.
            group.clear();
            ok = reader.Value(argument, &options.device);
        } else if (group == QLatin1String("-c") && argument.startsWith(QLatin1String("--"))) {
            ok = ReadConnection(reader, argument, options);
        } else if (group == QLatin1String("-d") && argument == QLatin1String("--fn")) {
            ok = reader.Value(argument, &options.file);
        } else if (group == QLatin1String("-d") && argument == QLatin1String("--v")) {
            options.verify = true;
        } else if (group == QLatin1String("-d") && argument == QLatin1String("--a")) {
            ok = ReadAddress(reader, &options.loadAddress);
        } else if (group == QLatin1String("-r") && argument == QLatin1String("--a")) {
            ok = ReadAddress(reader, &options.runAddress);
        } else if (argument.startsWith(QLatin1String("--"))) {
            // Options of -c do not get this far, since ReadConnection words its own refusal; this
            // serves -d, -r and options before any group.
            ok = reader.Fail(group.isEmpty() ? argument + QStringLiteral(" belongs to no group")
                                             : argument + QStringLiteral(" is no option of ") + group);
        } else {
            ok = reader.Fail(argument + QStringLiteral(" is not supported"));
        }
        if (!ok)
            return std::nullopt;
    }
    // Emptiness stands for "not given", so an empty string passed as the port, device or file is
    // refused too. Just the first gap is named.
    if (options.port.isEmpty())
        *AError = QStringLiteral("no port: -c --pn <port> is required");
    else if (options.device.isEmpty())
        *AError = QStringLiteral("no device: -i <device> is required");
    else if (!download || options.file.isEmpty())
        *AError = QStringLiteral("nothing to download: -d --fn <file> is required");
    else
        return options;
    return std::nullopt;
}

QString LoaderUsage()
{
    return QStringLiteral(
        "usage: STMFlashLoader -c --pn <port> [--br <baud>] [--db <bits>] [--pr NONE|EVEN|ODD] "
        "[--sb 1|2] [--ec OFF|ON] [--to <ms>] -i <device> -d --fn <file> [--v] [--a <hex>] "
        "[-r --a <hex>]");
}
