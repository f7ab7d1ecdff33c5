#include "uLanguageFile.h"

#include "uLanguageRes.h"
#include "uLocaleCodePage.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

const QByteArray utf16LeBom("\xFF\xFE", 2);

bool IsLocaleName(const QString& AName)
{
    static const QRegularExpression decimal("^[0-9]+$");
    return decimal.match(AName).hasMatch();
}

// Only the ASCII blanks, which an 8-bit file's lines show alike before and after decoding: a line
// that ends in a wider space (U+3000) is not a section in an 8-bit file, so it is none when the
// same text comes back as UTF-16 either.
QString TrimmedBlanks(const QString& AText)
{
    const auto blank = [](QChar AChar) { return AChar == ' ' || AChar == '\t'; };
    qsizetype first = 0;
    qsizetype end = AText.size();
    while (first < end && blank(AText.at(first)))
        ++first;
    while (end > first && blank(AText.at(end - 1)))
        --end;
    return AText.mid(first, end - first);
}

// The bracketed name of a section line, or a null string for any other line.
QString SectionNameOf(const QString& ALine)
{
    const QString line = TrimmedBlanks(ALine);
    if (line.size() < 2 || !line.startsWith('[') || !line.endsWith(']'))
        return {};
    return TrimmedBlanks(line.mid(1, line.size() - 2));
}

void AddEntry(TLanguageSection& ASection, const QString& ALine)
{
    const qsizetype equals = ALine.indexOf('=');
    if (equals <= 0)
        return;
    const QString name = ALine.left(equals).trimmed();
    if (!name.isEmpty())
        ASection.entries.append({name, DecodeLanguageValue(ALine.mid(equals + 1).trimmed())});
}

// Sections whose name is neither a locale nor the custom section are reported and kept as lines.
class TSectionCollector
{
public:
    TLanguageFileContent content;

    // Returns whether the following lines belong to a language or the custom section.
    bool StartSection(const QString& AName)
    {
        const bool foreign = AName != LanguageCustomSection && !IsLocaleName(AName);
        if (foreign)
            content.warnings.append(
                QStringLiteral("Section [%1] is not a locale id; kept in the file, not offered as a language")
                    .arg(AName));
        content.sections.append({AName, {}, foreign, {}});
        return !foreign;
    }
    void AddLine(const QString& ALine)
    {
        if (content.sections.isEmpty())
            return;
        TLanguageSection& current = content.sections.last();
        if (current.foreign)
            current.lines.append(ALine);
        else
            AddEntry(current, ALine);
    }
    // The blank lines that end a kept section belong to the layout between sections, which the
    // writer makes anew.
    TLanguageFileContent Finish()
    {
        for (TLanguageSection& section : content.sections)
            while (!section.lines.isEmpty() && section.lines.last().trimmed().isEmpty())
                section.lines.removeLast();
        return std::move(content);
    }
};

TLanguageFileContent ParseUnicode(const QString& AText)
{
    TSectionCollector collector;
    // Split plainly: a regular expression refuses text that holds half of a surrogate pair (a file
    // another editor wrote) and would return the whole file as one line, so no section at all.
    QString text = AText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
    for (const QString& line : text.split('\n')) {
        const QString section = SectionNameOf(line);
        if (!section.isNull())
            collector.StartSection(section);
        else
            collector.AddLine(line);
    }
    return collector.Finish();
}

// Section lines are plain ASCII and no lead byte of these code pages pairs with CR or LF, so the
// bytes can be split into lines before the section's code page is known.
TLanguageFileContent ParseAnsi(const QByteArray& AData)
{
    TSectionCollector collector;
    QByteArray codePage;
    QByteArray normalized = AData;
    normalized.replace("\r\n", "\n").replace('\r', '\n');
    for (const QByteArray& raw : normalized.split('\n')) {
        const QString section = SectionNameOf(QString::fromLatin1(raw));
        if (!section.isNull()) {
            codePage = collector.StartSection(section) ? CodePageOfLocale(section.toInt()) : QByteArray();
        } else if (!codePage.isEmpty()) {
            // Stateless: a lead byte left at the end of a line is shown, not held back for a next
            // chunk that never comes.
            QStringDecoder decoder(codePage.constData(), QStringConverter::Flag::Stateless);
            collector.AddLine(decoder.isValid() ? QString(decoder(raw)) : QString::fromLatin1(raw));
        } else {
            // A section without a locale has no code page of its own; UTF-8 is the likely one.
            QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
            const QString text = utf8(raw);
            collector.AddLine(utf8.hasError() ? QString::fromLatin1(raw) : text);
        }
    }
    return collector.Finish();
}

QString FormatText(const QList<TLanguageSection>& ASections)
{
    QString text;
    for (const TLanguageSection& section : ASections) {
        if (!text.isEmpty())
            text += QStringLiteral("\r\n");
        text += '[' + section.name + QStringLiteral("]\r\n");
        for (const QString& line : section.lines)
            text += line + QStringLiteral("\r\n");
        for (const TLanguageEntry& entry : section.entries)
            text += entry.name + '=' + EncodeLanguageValue(entry.text) + QStringLiteral("\r\n");
    }
    return text;
}

QList<TLanguageSection> DefaultSections()
{
    TLanguageSection chinese{QString::number(ChineseLocaleId), {}};
    TLanguageSection english{LanguageCustomSection, {}};
    for (const TLanguageResEntry& res : EveryLanguageRes()) {
        chinese.entries.append({res.name, res.chinese});
        english.entries.append({res.name, res.english});
    }
    return {chinese, english};
}

} // namespace

QString EncodeLanguageValue(const QString& AText)
{
    // Reading matches backslash-n in either case, so both cases are doubled.
    QString value = AText;
    value.replace(QStringLiteral("\\n"), QStringLiteral("\\\\n"));
    value.replace(QStringLiteral("\\N"), QStringLiteral("\\\\N"));
    value.replace(QStringLiteral("\r\n"), QStringLiteral(" \\n"));
    value.replace(QChar('\n'), QStringLiteral(" \\n"));
    return '"' + value + '"';
}

QString DecodeLanguageValue(const QString& AValue)
{
    // Line breaks first: a doubled backslash-n never has a blank right before the backslash it keeps.
    QString text = AValue;
    text.replace(QStringLiteral(" \\n"), QStringLiteral("\n"), Qt::CaseInsensitive);
    text.replace(QStringLiteral("\\\\n"), QStringLiteral("\\n"));
    text.replace(QStringLiteral("\\\\N"), QStringLiteral("\\N"));
    // A character outside the Basic Multilingual Plane is two UTF-16 units; dropping only one of them
    // would leave half a character, which no UTF-16 file can hold.
    const auto pairAt = [&text](qsizetype at) {
        return at >= 0 && at + 1 < text.size() && text.at(at).isHighSurrogate() &&
               text.at(at + 1).isLowSurrogate();
    };
    const qsizetype first = pairAt(0) ? 2 : 1;
    const qsizetype last = pairAt(text.size() - 2) ? 2 : 1;
    return text.size() < first + last ? QString() : text.mid(first, text.size() - first - last);
}

TLanguageFileContent ParseLanguageFile(const QByteArray& AData)
{
    if (AData.startsWith(utf16LeBom)) {
        QStringDecoder decoder(QStringConverter::Utf16LE);
        return ParseUnicode(decoder(AData.mid(utf16LeBom.size())));
    }
    return ParseAnsi(AData);
}

TLanguageFileContent ReadLanguageFile(const QString& APath)
{
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, {QStringLiteral("Cannot read %1: %2").arg(APath, file.errorString())}, false};
    if (file.size() > MaxLanguageFileSize)
        return {{},
                {QStringLiteral("%1 is larger than %2 bytes; not read").arg(APath).arg(MaxLanguageFileSize)},
                false};
    return ParseLanguageFile(file.readAll());
}

QByteArray FormatLanguageFile(const QList<TLanguageSection>& ASections)
{
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder(FormatText(ASections));
}

bool WriteLanguageFile(const QString& APath, const QList<TLanguageSection>& ASections)
{
    QSaveFile file(APath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(FormatLanguageFile(ASections));
    return file.commit();
}

QByteArray DefaultLanguageFileData()
{
    QStringEncoder encoder("GB18030");
    return encoder(FormatText(DefaultSections()));
}

bool CreateDefaultLanguageFile(const QString& APath)
{
    if (QFile::exists(APath))
        return true;
    return WriteLanguageFile(APath, ParseLanguageFile(DefaultLanguageFileData()).sections);
}
