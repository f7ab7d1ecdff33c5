/*
 * Turns delimited text into values and values into comma text. One index walks the text: the blank
 * skipping, the quoted reading and the plain scan each leave it on the first character they did
 * not take, and the next step goes on from there. Composing works the other way and quotes a value
 * that holds a comma, a quote or a blank.
 */
#include "uDelimitedText.h"

namespace {

bool IsBlank(QChar c)
{
    return c.unicode() <= u' ';
}

// Expects i on the opening quote and leaves it past the closing one. The text "a""b" gives the
// value a"b.
QString ReadQuoted(const QString& s, qsizetype& i, QChar quote)
{
    QString value;
    ++i;
    while (i < s.size()) {
        if (s[i] != quote) {
            value += s[i++];
        } else if (i + 1 < s.size() && s[i + 1] == quote) {
            value += quote;
            i += 2;
        } else {
            ++i;
            break;
        }
    }
    return value;
}

bool NeedsQuotes(const QString& value)
{
    for (QChar c : value)
        if (IsBlank(c) || c == u'"' || c == u',')
            return true;
    return false;
}

} // namespace

QStringList SplitDelimitedText(const QString& AsText, QChar ADelimiter, bool AbStrict,
                               std::optional<QChar> AQuote)
{
    const QString& s = AsText;
    QStringList values;
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (!AbStrict && i < s.size() && IsBlank(s[i]))
            ++i;
    };
    skipBlanks();
    while (i < s.size()) {
        if (AQuote && s[i] == *AQuote) {
            values << ReadQuoted(s, i, *AQuote);
        } else {
            const qsizetype start = i;
            while (i < s.size() && s[i] != ADelimiter && (AbStrict || !IsBlank(s[i])))
                ++i;
            values << s.mid(start, i - start);
        }
        skipBlanks();
        if (i < s.size() && s[i] == ADelimiter) {
            ++i;
            // In "a," the loop would end right after the delimiter, so the empty last value has to
            // be added here.
            if (i == s.size())
                values << QString();
            skipBlanks();
        }
    }
    return values;
}

QString ComposeCommaText(const QStringList& AValues)
{
    if (AValues.size() == 1 && AValues.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList parts;
    for (QString value : AValues) {
        if (NeedsQuotes(value))
            value = u'"' + value.replace(u'"', QStringLiteral("\"\"")) + u'"';
        parts << value;
    }
    return parts.join(u',');
}
