/*
 * Turns the text of an INI value into an integer in one pass: sign, base prefix, then digits
 * gathered in 64 bits and checked against a limit. Blanks are not skipped, so the text must come
 * trimmed.
 */
#include "uIniValue.h"

#include <limits>

namespace {

int DigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

std::optional<int> IniStrToInt(const QString& text)
{
    QStringView rest(text);
    bool negative = false;
    if (rest.startsWith(u'-') || rest.startsWith(u'+')) {
        negative = rest.front() == u'-';
        rest = rest.mid(1);
    }
    int base = 10;
    if (rest.startsWith(u'$')) {
        base = 16;
        rest = rest.mid(1);
    } else if (rest.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        rest = rest.mid(2);
    }
    // A sign or prefix without digits, such as "-" or "0x", is no number.
    if (rest.isEmpty())
        return std::nullopt;

    // Hexadecimal keeps 32 bits like a register; decimal must fit the signed range.
    const quint64 limit = base == 16 ? std::numeric_limits<quint32>::max()
                                     : quint64(std::numeric_limits<int>::max()) + (negative ? 1 : 0);
    quint64 magnitude = 0;
    for (const QChar c : rest) {
        const int digit = DigitValue(c);
        if (digit < 0 || digit >= base)
            return std::nullopt;
        magnitude = magnitude * base + digit;
        // Checking after each digit keeps magnitude within 32 bits before the next multiplication,
        // so the 64-bit product cannot overflow.
        if (magnitude > limit)
            return std::nullopt;
    }
    const auto bits = static_cast<quint32>(magnitude);
    // Negating unsigned avoids signed overflow: "-2147483648" has bits 0x80000000, which negate to
    // themselves and give the lowest int.
    return static_cast<int>(negative ? 0u - bits : bits);
}
