#pragma once

#include "uLanguageGlobal.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The section after the languages, holding the English default of every resource string.
inline const QString LanguageCustomSection = QStringLiteral("Custom Resource Strings");

// The language whose texts the program carries besides English.
inline constexpr int ChineseLocaleId = 2052;

struct TLanguageEntry
{
    QString name;
    QString text;
};

// A language section is named by its Windows locale id in decimal; entries keep their file order.
// A section under any other name (a translation the user made by hand) is no language: it keeps its
// lines as they were read and is written back unchanged.
struct TLanguageSection
{
    QString name;
    QList<TLanguageEntry> entries;
    bool foreign = false;
    QStringList lines{}; // a foreign section's lines
};

struct TLanguageFileContent
{
    QList<TLanguageSection> sections;
    QStringList warnings;
    bool fileRead = true; // false when the file could not be read at all
};

// A text as it stands in the file: quoted, line breaks and backslash-n escaped.
TARVO_LANGUAGE_EXPORT QString EncodeLanguageValue(const QString& AText);
TARVO_LANGUAGE_EXPORT QString DecodeLanguageValue(const QString& AValue);

// UTF-16LE when the data starts with its byte-order mark, else each section in its locale's code page.
TARVO_LANGUAGE_EXPORT TLanguageFileContent ParseLanguageFile(const QByteArray& AData);
// Files beyond MaxLanguageFileSize are refused rather than read into memory.
inline constexpr qint64 MaxLanguageFileSize = 16 * 1024 * 1024;
TARVO_LANGUAGE_EXPORT TLanguageFileContent ReadLanguageFile(const QString& APath);

// Always UTF-16LE with a byte-order mark.
TARVO_LANGUAGE_EXPORT QByteArray FormatLanguageFile(const QList<TLanguageSection>& ASections);
// Replaces the file as a whole, so a failed write leaves the old one.
TARVO_LANGUAGE_EXPORT bool WriteLanguageFile(const QString& APath, const QList<TLanguageSection>& ASections);

// The built-in file: "[2052]" with the Chinese texts, then the English defaults, as GB18030 bytes.
TARVO_LANGUAGE_EXPORT QByteArray DefaultLanguageFileData();
// Writes the built-in file (as UTF-16LE) only where no file exists; false when that write fails.
TARVO_LANGUAGE_EXPORT bool CreateDefaultLanguageFile(const QString& APath);
