#include "uPanelInput.h"

namespace {

constexpr char16_t CtrlV = 22;
constexpr char16_t Delete = 127;

// Backspace, Delete and the Ctrl combinations (select all, copy, paste, cut, undo) edit what is
// there rather than type a character.
bool isEditingKey(QChar c)
{
    return c.unicode() < 32 || c.unicode() == Delete;
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool isHexLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

// More than `digits` characters, or exactly that many reading as a number at or above `limit`.
bool overflows(const QString& text, int digits, int limit)
{
    if (text.size() > digits)
        return true;
    bool ok = false;
    const int value = text.toInt(&ok);
    return text.size() == digits && ok && value >= limit;
}

} // namespace

bool NumberBoxTakes(QChar typed)
{
    return isEditingKey(typed) || typed == QLatin1Char('.') || isAsciiDigit(typed);
}

bool KeyBoxTakes(QChar typed, bool hex, int currentLength)
{
    // A full box still lets the user edit, select and copy; it only refuses more text.
    if (isEditingKey(typed) && typed != QChar(CtrlV))
        return true;
    if (currentLength > (hex ? 31 : 15))
        return false;
    if (typed == QChar(CtrlV) || typed == QLatin1Char('.') || isAsciiDigit(typed))
        return true;
    return hex ? isHexLetter(typed) : isAsciiLetter(typed);
}

bool ResendBoxOverflows(const QString& text)
{
    return overflows(text, 2, 11);
}

bool ChannelBoxOverflows(const QString& text)
{
    return overflows(text, 3, 128);
}

QString TextAfterInsert(const QString& text, int selectionStart, int selectionLength, int cursor,
                        const QString& inserted)
{
    QString result = text;
    if (selectionLength > 0)
        return result.replace(selectionStart, selectionLength, inserted);
    return result.insert(cursor, inserted);
}
