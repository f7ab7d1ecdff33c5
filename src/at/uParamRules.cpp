/*
 * Checks a parameter value typed for a module and answers it in canonical form. CheckParamValue
 * picks the rule by the command word and hands the value to a range check, a choice list or the
 * five-field serial check, which itself uses the choice lists field by field. Each helper either
 * returns the canonical text or writes the reason for refusal; the reason is then prefixed with
 * the word. The lists of words and rates are built on first use and shared by reference.
 */
#include "uParamRules.h"

#include "uOrder.h"

#include <QRegularExpression>

const QStringList& ModuleBaudRates()
{
    static const QStringList rates{"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
    return rates;
}

namespace {

// Keeps a count of digits that no range here comes near from overflowing.
constexpr int MaxDigits = 9;

// AsWhy must not be null here, unlike in CheckParamValue. "007" from 0 to 10 gives "7"; an empty
// text, a sign or a blank is refused by the pattern.
std::optional<QString> Number(const QString& AsValue, int AiMin, int AiMax, QString* AsWhy)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,%1}$").arg(MaxDigits));
    if (digits.match(AsValue).hasMatch()) {
        // Nine digits reach at most 999999999, which fits an int, so the conversion cannot
        // overflow before the range is compared.
        const int value = AsValue.toInt();
        if (value >= AiMin && value <= AiMax)
            return QString::number(value);
    }
    *AsWhy = QStringLiteral("must be a whole number from %1 to %2").arg(AiMin).arg(AiMax);
    return std::nullopt;
}

QString ChoiceText(const QStringList& AChoices)
{
    // A single choice has nothing to put before " or ". Three choices read as "NONE, EVEN or ODD".
    // The list must not be empty.
    if (AChoices.size() == 1)
        return AChoices.first();
    return QStringList(AChoices.mid(0, AChoices.size() - 1)).join(QStringLiteral(", ")) +
           QStringLiteral(" or ") + AChoices.last();
}

std::optional<QString> OneOf(const QString& AsValue, const QStringList& AChoices, QString* AsWhy)
{
    for (const QString& choice : AChoices)
        if (AsValue.compare(choice, Qt::CaseInsensitive) == 0)
            return choice;
    *AsWhy = QStringLiteral("must be ") + ChoiceText(AChoices);
    return std::nullopt;
}

// "baud,data bits,stop bits,parity,flow control", with the lists of the panel's drop-downs.
std::optional<QString> UartSettings(const QString& AsValue, QString* AsWhy)
{
    struct TField
    {
        const char* name;
        QStringList choices;
    };
    static const TField fields[] = {
        {"baud", ModuleBaudRates()},      {"data bits", {"8"}},
        {"stop bits", {"1", "2"}},        {"parity", {"NONE", "EVEN", "ODD"}},
        {"flow control", {"NFC", "485"}},
    };
    // Empty parts are kept and nothing is trimmed, so a missing field changes the count or fails
    // its choice list, and "9600, 8" fails at the data bits because of the blank.
    const QStringList parts = AsValue.split(QLatin1Char(','));
    if (parts.size() != 5) {
        *AsWhy = QStringLiteral("must be five fields: baud,data bits,stop bits,parity,flow control (e.g. "
                                "115200,8,1,NONE,NFC)");
        return std::nullopt;
    }
    QStringList canonical;
    for (int i = 0; i < 5; ++i) {
        QString why;
        const auto value = OneOf(parts[i], fields[i].choices, &why);
        // The first bad field ends the check, and its name leads the reason, as in "stop bits must
        // be 1 or 2".
        if (!value) {
            *AsWhy = QLatin1String(fields[i].name) + QLatin1Char(' ') + why;
            return std::nullopt;
        }
        canonical << *value;
    }
    return canonical.join(QLatin1Char(','));
}

} // namespace

const QStringList& ParamWords()
{
    static const QStringList words = [] {
        QStringList list;
        // KEY has the ordinal 12, so the loop takes the words 0 to 11. This relies on CmdWords
        // keeping the order of TCmd and on KEY staying last.
        for (int i = 0; i < int(TCmd::KEY); ++i)
            list << QLatin1String(CmdWords[i]);
        return list;
    }();
    return words;
}

bool IsParamWord(const QString& AsWord)
{
    return ParamWords().contains(AsWord);
}

std::optional<QString> CheckParamValue(const QString& AsWord, const QString& AsValue, QString* AsWhy)
{
    QString why;
    std::optional<QString> value;
    if (AsWord == QLatin1String("WMODE"))
        value = OneOf(AsValue, {"FP", "TRANS"}, &why);
    else if (AsWord == QLatin1String("RSNUM")) // 0 switches master/slave mode off
        value = Number(AsValue, 0, 10, &why);
    else if (AsWord == QLatin1String("TMODE")) // 1 master, 0 slave
        value = Number(AsValue, 0, 1, &why);
    else if (AsWord == QLatin1String("SLOT"))
        value = Number(AsValue, 500, 30000, &why);
    else if (AsWord == QLatin1String("PMODE"))
        value = OneOf(AsValue, {"RUN", "WU"}, &why);
    else if (AsWord == QLatin1String("WTM"))
        value = Number(AsValue, 500, 10000, &why);
    else if (AsWord == QLatin1String("UART"))
        value = UartSettings(AsValue, &why);
    else if (AsWord == QLatin1String("SPD"))
        value = Number(AsValue, 1, 10, &why);
    else if (AsWord == QLatin1String("CH"))
        value = Number(AsValue, 0, 127, &why);
    else if (AsWord == QLatin1String("ADDR"))
        value = Number(AsValue, 0, 65535, &why);
    else if (AsWord == QLatin1String("FEC"))
        value = OneOf(AsValue, {"ON", "OFF"}, &why);
    else if (AsWord == QLatin1String("PWR"))
        value = Number(AsValue, 10, 20, &why);
    else
        why =
            QStringLiteral("is no parameter word; the words are ") + ParamWords().join(QStringLiteral(", "));
    // The helpers wrote to the local text, so a caller that needs no reason may pass null. A full
    // one reads "SLOT must be a whole number from 500 to 30000".
    if (!value && AsWhy)
        *AsWhy = AsWord + QLatin1Char(' ') + why;
    return value;
}
