/*
 * Checks and normalises parameter values and keeps them in two maps, pending and applied.
 * Canonical is the gate for values from outside: Set and the constructor store its result, so both
 * maps hold one spelling per value and can be compared directly. Set touches the pending map,
 * ApplyPending copies that over the applied one, and ToText writes the applied one out. Both maps
 * start from the factory values, so a missing or refused entry still leaves a valid value.
 */
#include "ModuleState.h"

#include <QRegularExpression>

namespace {

std::optional<QString> Number(const QString& AsValue, int AiMin, int AiMax)
{
    // Signs, decimal points and an empty text fail here, and six digits always fit an int.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,6}$"));
    if (!digits.match(AsValue).hasMatch())
        return std::nullopt;
    const int value = AsValue.toInt();
    if (value < AiMin || value > AiMax)
        return std::nullopt;
    // Going through int drops leading zeros: "007" in the range 0 to 10 is stored as "7".
    return QString::number(value);
}

// Returns the spelling from AChoices, not the caller's, so "trans" is stored as "TRANS".
std::optional<QString> OneOf(const QString& AsValue, const QStringList& AChoices)
{
    for (const QString& choice : AChoices)
        if (AsValue.compare(choice, Qt::CaseInsensitive) == 0)
            return choice;
    return std::nullopt;
}

// "baud,data,stop,parity,flow", the module's own serial settings.
std::optional<QString> UartSettings(const QString& AsValue)
{
    // Empty parts are kept, so "9600,,1,NONE,NFC" still has five fields and fails on the data
    // bits, while a text with a field left out fails on the count.
    const QStringList fields = AsValue.split(QLatin1Char(','));
    if (fields.size() != 5)
        return std::nullopt;
    const auto baud = OneOf(fields[0], {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"});
    const auto data = OneOf(fields[1], {"8"});
    const auto stop = OneOf(fields[2], {"1", "2"});
    const auto parity = OneOf(fields[3], {"NONE", "EVEN", "ODD"});
    const auto flow = OneOf(fields[4], {"NFC", "485"});
    if (!baud || !data || !stop || !parity || !flow)
        return std::nullopt;
    return QStringList{*baud, *data, *stop, *parity, *flow}.join(QLatin1Char(','));
}

// Sixteen key bytes written as 32 hexadecimal digits.
std::optional<QString> Key(const QString& AsValue)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    if (!hex.match(AsValue).hasMatch())
        return std::nullopt;
    // One case for all keys, so the same key typed in lower case does not count as a change in
    // ApplyPending.
    return AsValue.toUpper();
}

} // namespace

const QStringList& TModuleState::Words()
{
    // Keep this list, FactoryValues and Canonical in step: a word listed only here would have
    // every value refused and be written to the state file with an empty value.
    static const QStringList words{"WMODE", "RSNUM", "TMODE", "SLOT", "PMODE", "WTM", "UART",
                                   "SPD",   "CH",    "ADDR",  "FEC",  "PWR",   "KEY"};
    return words;
}

TModuleState::TValues TModuleState::FactoryValues()
{
    return {{"WMODE", "TRANS"},
            {"RSNUM", "3"},
            {"TMODE", "0"},
            {"SLOT", "1000"},
            {"PMODE", "RUN"},
            {"WTM", "2000"},
            {"UART", "115200,8,1,NONE,NFC"},
            {"SPD", "5"},
            {"CH", "20"},
            {"ADDR", "0"},
            {"FEC", "OFF"},
            {"PWR", "20"},
            {"KEY", QString(32, QLatin1Char('0'))}};
}

// Words are matched in upper case only, so callers convert them first, as FromText does. The
// number limits are inclusive: for SLOT both 500 and 30000 pass and 499 is refused.
std::optional<QString> TModuleState::Canonical(const QString& AsWord, const QString& AsValue)
{
    if (AsWord == "WMODE")
        return OneOf(AsValue, {"FP", "TRANS"});
    if (AsWord == "RSNUM")
        return Number(AsValue, 0, 10);
    if (AsWord == "TMODE")
        return Number(AsValue, 0, 1);
    if (AsWord == "SLOT")
        return Number(AsValue, 500, 30000);
    if (AsWord == "PMODE")
        return OneOf(AsValue, {"RUN", "WU"});
    if (AsWord == "WTM")
        return Number(AsValue, 500, 10000);
    if (AsWord == "UART")
        return UartSettings(AsValue);
    if (AsWord == "SPD")
        return Number(AsValue, 1, 10);
    if (AsWord == "CH")
        return Number(AsValue, 0, 127);
    if (AsWord == "ADDR")
        return Number(AsValue, 0, 65535);
    if (AsWord == "FEC")
        return OneOf(AsValue, {"ON", "OFF"});
    if (AsWord == "PWR")
        return Number(AsValue, 10, 20);
    if (AsWord == "KEY")
        return Key(AsValue);
    return std::nullopt;
}

TModuleState::TModuleState(const TValues& AApplied)
    : TModuleState()
{
    // A refused entry is dropped without notice, and the factory value set by the delegated
    // constructor stays.
    for (auto it = AApplied.begin(); it != AApplied.end(); ++it)
        if (const auto value = Canonical(it.key(), it.value()))
            FApplied[it.key()] = *value;
    // Without this the pending map would still hold factory values, and the next ApplyPending
    // would undo the values just loaded.
    FPending = FApplied;
}

bool TModuleState::Set(const QString& AsWord, const QString& AsValue)
{
    const auto value = Canonical(AsWord, AsValue);
    if (!value)
        return false;
    FPending[AsWord] = *value;
    return true;
}

bool TModuleState::ApplyPending()
{
    // Must be compared before the copy. Setting CH from 20 to "020" stores "20" again and so
    // reports no change.
    const bool changed = FApplied != FPending;
    FApplied = FPending;
    return changed;
}

bool TModuleState::RestoreFactory()
{
    // This also discards values that were set but not yet applied.
    FPending = FactoryValues();
    return ApplyPending();
}

QString TModuleState::ToText() const
{
    QString text = QStringLiteral("# tarvo-modsim module state: one WORD=value line per parameter\n");
    for (const QString& word : Words())
        text += word + QLatin1Char('=') + FApplied.value(word) + QLatin1Char('\n');
    return text;
}

TModuleState TModuleState::FromText(const QString& AsText, QStringList* AErrors)
{
    // Holds accepted values as written; the constructor normalises them at the end. If a word
    // occurs twice, the last accepted line wins, and a later refused line does not undo an earlier
    // good one.
    TValues values;
    const QStringList lines = AsText.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Only the first equals sign splits the line. With none (-1) or an empty word (0), the
        // check below rejects the line, whatever word and value hold.
        const int equals = line.indexOf(QLatin1Char('='));
        const QString word = line.left(equals).trimmed().toUpper();
        const QString value = line.mid(equals + 1).trimmed();
        QString problem;
        if (equals <= 0 || !IsWord(word))
            problem = QStringLiteral("not a parameter line");
        else if (!Canonical(word, value))
            problem = QStringLiteral("value refused, factory value kept");
        else
            values[word] = value;
        // A bad line is reported with its number counted from 1 and its untrimmed text, and
        // reading goes on with the next.
        if (!problem.isEmpty() && AErrors)
            AErrors->append(QStringLiteral("line %1 \"%2\": %3").arg(i + 1).arg(lines[i], problem));
    }
    return TModuleState(values);
}
