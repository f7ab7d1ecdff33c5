#include "uTerminalText.h"

namespace {

bool IsControl(char16_t AChar)
{
    return AChar < 0x20 || (AChar >= 0x7F && AChar <= 0x9F);
}

QString EscapeOf(char16_t AChar)
{
    switch (AChar) {
    case '\n':
        return QStringLiteral("\\n");
    case '\r':
        return QStringLiteral("\\r");
    case '\t':
        return QStringLiteral("\\t");
    case 0x1B:
        return QStringLiteral("\\e");
    default:
        return QStringLiteral("\\x") + QString::number(uint(AChar), 16).toUpper().rightJustified(2, u'0');
    }
}

} // namespace

QString TerminalSafe(const QString& AsText)
{
    qsizetype first = 0;
    while (first < AsText.size() && !IsControl(AsText.at(first).unicode()))
        ++first;
    if (first == AsText.size())
        return AsText;
    QString safe = AsText.left(first);
    for (qsizetype i = first; i < AsText.size(); ++i) {
        const char16_t c = AsText.at(i).unicode();
        if (IsControl(c))
            safe += EscapeOf(c);
        else
            safe += QChar(c);
    }
    return safe;
}
