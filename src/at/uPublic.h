#pragma once

#include "uFileVersion.h"
#include "uLocalIPs.h"
#include "uResString.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>

// Raised by HexToBytes when a pair of characters is no hexadecimal byte.
class EConvertError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Case-insensitive comparisons here fold only the ASCII letters; every other character must match.
bool StartsWithCut(QString& AsText, const QString& AsPrefix, bool AbCut, bool AbIgnoreCase);
bool EndsWithCut(QString& AsText, const QString& AsSuffix, bool AbCut, bool AbIgnoreCase);
bool StrContains(const QString& AsText, const QString& AsPart);
QString RemoveAll(const QString& AsText, const QString& AsPart);
QString RemoveAllOf(const QString& AsText, const QStringList& AParts);
// Parts between delimiters; spaces and control characters also end a part and are dropped. No quoting.
QStringList SplitText(const QString& AsText, QChar ADelimiter);
// Ordinal of the TCmd word, ignoring case; -1 for an unknown word.
int CmdIndex(const QString& AsCmdWord);

// The usual integer reading: an optional sign, then decimal digits or "$" and hexadecimal digits;
// no blanks. False for anything else and beyond 64 bits; AValue then means nothing.
bool TryStrToInteger(QStringView AsText, qlonglong& AValue);

// Four dotted parts of 0 to 255 each, decimal or "$" hexadecimal, and no blanks anywhere.
bool IsIPv4Text(const QString& AsText);
// Exactly 12 hexadecimal digits (either case) beginning with AsPrefix; separators are not allowed.
bool IsMacText(const QString& AsText, const QString& AsPrefix);

// Bytes and characters map one to one (Latin-1), so nothing is lost either way. Hexadecimal digits
// produced are upper case.
QString BufToStr(const char* ABuf, qsizetype ACount);
QString BufToHex(const char* ABuf, qsizetype ACount, const QString& AsSeparator);
QString BytesToHex(const QByteArray& ABytes, const QString& AsSeparator);
// Spaces are ignored and a trailing single character is dropped; throws EConvertError on a bad pair.
QByteArray HexToBytes(const QString& AsHex);
QString StrToHex(const QString& AsText);
// As HexToBytes, but a bad pair gives the empty text.
QString HexToStr(const QString& AsHex);
