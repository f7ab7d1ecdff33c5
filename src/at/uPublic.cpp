/*
 * Small text helpers for numbers, prefixes, addresses and hexadecimal data. The character tests at
 * the top accept ASCII only, and the parsers run them before a Qt conversion, which would by
 * itself let more forms through. Hexadecimal output is upper case, while input may be in either
 * case. Bytes and text are matched one to one as Latin-1, so any byte value can be shown as a
 * character.
 */
#include "uPublic.h"

#include "uDelimitedText.h"
#include "uOrder.h"

#include <algorithm>

namespace {

// Only a to z change, by 32: b (98) becomes B (66). Other letters, such as those with accents,
// still compare exactly.
QChar AsciiUpper(QChar c)
{
    return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - (u'a' - u'A')) : c;
}

bool SameText(QStringView a, QStringView b, bool ignoreCase)
{
    if (!ignoreCase)
        return a == b;
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i]))
            return false;
    return true;
}

bool IsHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (AsciiUpper(c) >= u'A' && AsciiUpper(c) <= u'F');
}

bool IsHexText(QStringView s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), IsHexDigit);
}

bool IsDecimalText(QStringView s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

// Takes an optional sign, then decimal digits or $ and hexadecimal digits: "$FF" gives 255 and
// "-$10" gives -16. Use value only when the result is true; a number too large for the type makes
// the conversion report failure.
bool TryStrToInteger(QStringView s, qlonglong& value)
{
    bool negative = false;
    if (!s.isEmpty() && (s[0] == u'+' || s[0] == u'-')) {
        negative = s[0] == u'-';
        s = s.mid(1);
    }
    bool ok = false;
    // The digit test comes first because toLongLong also takes surrounding blanks and a second
    // sign.
    if (s.startsWith(u'$') && IsHexText(s.mid(1)))
        value = s.mid(1).toLongLong(&ok, 16);
    else if (IsDecimalText(s))
        value = s.toLongLong(&ok, 10);
    if (negative)
        value = -value;
    return ok;
}

bool StartsWithCut(QString& AsText, const QString& AsPrefix, bool AbCut, bool AbIgnoreCase)
{
    // AsText is changed only after a match. An empty prefix matches every text and cuts nothing.
    if (AsPrefix.size() > AsText.size() ||
        !SameText(QStringView(AsText).left(AsPrefix.size()), AsPrefix, AbIgnoreCase))
        return false;
    if (AbCut)
        AsText.remove(0, AsPrefix.size());
    return true;
}

bool EndsWithCut(QString& AsText, const QString& AsSuffix, bool AbCut, bool AbIgnoreCase)
{
    if (AsSuffix.size() > AsText.size() ||
        !SameText(QStringView(AsText).right(AsSuffix.size()), AsSuffix, AbIgnoreCase))
        return false;
    if (AbCut)
        AsText.chop(AsSuffix.size());
    return true;
}

bool StrContains(const QString& AsText, const QString& AsPart)
{
    // Qt finds an empty part in any text; here it counts as not contained.
    return !AsPart.isEmpty() && AsText.contains(AsPart);
}

QString RemoveAll(const QString& AsText, const QString& AsPart)
{
    QString result = AsText;
    if (!AsPart.isEmpty())
        result.remove(AsPart);
    return result;
}

QString RemoveAllOf(const QString& AsText, const QStringList& AParts)
{
    QString result = AsText;
    // The parts go one after another, each from the result of the one before, so their order can
    // matter: "abcd" without "bc" and then "ad" ends up empty.
    for (const QString& part : AParts)
        result = RemoveAll(result, part);
    return result;
}

QStringList SplitText(const QString& AsText, QChar ADelimiter)
{
    // Without a quote character a quote is ordinary text, and blanks separate values as the
    // delimiter does: "a b,c" at commas gives three values.
    return SplitDelimitedText(AsText, ADelimiter, false, std::nullopt);
}

// Ignores case, so "ch" gives 8. The index equals the TCmd ordinal because both lists have the
// same order.
int CmdIndex(const QString& AsCmdWord)
{
    for (std::size_t i = 0; i < CmdWords.size(); ++i)
        if (SameText(AsCmdWord, QString::fromLatin1(CmdWords[i]), true))
            return static_cast<int>(i);
    return -1;
}

bool IsIPv4Text(const QString& AsText)
{
    const QStringList parts = SplitText(AsText, u'.');
    // SplitText lets a blank end a part, which would pass "1.2 3.4"; an address has no blanks.
    if (parts.size() != 4 || parts.join(u'.') != AsText)
        return false;
    return std::all_of(parts.begin(), parts.end(), [](const QString& part) {
        qlonglong value = 0;
        return TryStrToInteger(part, value) && value >= 0 && value <= 255;
    });
}

bool IsMacText(const QString& AsText, const QString& AsPrefix)
{
    // The prefix must match in case, although the hexadecimal digits may be of either case.
    return AsText.size() == 12 && AsText.startsWith(AsPrefix) && IsHexText(AsText);
}

QString BufToStr(const char* ABuf, qsizetype ACount)
{
    return QString::fromLatin1(ABuf, std::max<qsizetype>(ACount, 0));
}

QString BufToHex(const char* ABuf, qsizetype ACount, const QString& AsSeparator)
{
    // The bytes are wrapped without a copy, which suffices as they are read only during this call;
    // a negative count becomes 0.
    return BytesToHex(QByteArray::fromRawData(ABuf, std::max<qsizetype>(ACount, 0)), AsSeparator);
}

QString BytesToHex(const QByteArray& ABytes, const QString& AsSeparator)
{
    QString result;
    // The separator follows the last byte too: 01 and AB with a space give "01 AB ". Without
    // quint8 a char that is signed would turn FF into a negative number.
    for (char byte : ABytes)
        result += QStringLiteral("%1").arg(quint8(byte), 2, 16, QChar(u'0')).toUpper() + AsSeparator;
    return result;
}

QByteArray HexToBytes(const QString& AsHex)
{
    const QString hex = RemoveAll(AsHex, QStringLiteral(" "));
    QByteArray bytes;
    // Spaces are gone by now, so pairs may have been written apart. A last digit without a partner
    // is ignored: "ABC" gives the one byte AB.
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        const QStringView pair = QStringView(hex).mid(i, 2);
        if (!IsHexText(pair))
            throw EConvertError("'" + pair.toString().toStdString() + "' is not a valid hexadecimal byte");
        bytes.append(char(pair.toUInt(nullptr, 16)));
    }
    return bytes;
}

QString StrToHex(const QString& AsText)
{
    QString result;
    // Two digits are the minimum width: A gives 41, but a character above FF takes three or four.
    for (QChar c : AsText)
        result += QStringLiteral("%1").arg(c.unicode(), 2, 16, QChar(u'0')).toUpper();
    return result;
}

QString HexToStr(const QString& AsHex)
{
    try {
        const QByteArray bytes = HexToBytes(AsHex);
        return BufToStr(bytes.constData(), bytes.size());
    } catch (const EConvertError&) {
        // Bad input gives the same empty text as empty input, so the caller cannot tell them
        // apart.
        return QString();
    }
}
