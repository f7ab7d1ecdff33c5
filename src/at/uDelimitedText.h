#pragma once

#include <QChar>
#include <QStringList>
#include <optional>

// Values separated by one delimiter character. A value that starts with the quote character runs to
// the closing quote, may contain the delimiter, and reads a doubled quote as one; an unclosed quote
// takes the rest of the text. In strict mode only the delimiter ends a value; otherwise spaces and
// control characters end a value too and are skipped between values. A delimiter at the very end
// adds one empty value; an empty text has no values.
QStringList SplitDelimitedText(const QString& AsText, QChar ADelimiter, bool AbStrict,
                               std::optional<QChar> AQuote);

// Comma text that SplitDelimitedText(..., ',', true, '"') reads back to the same values: a value
// holding a space, a control character, a double quote or a comma is quoted, quotes doubled; a
// single empty value reads as two double quotes, so that it survives the round trip.
QString ComposeCommaText(const QStringList& AValues);
