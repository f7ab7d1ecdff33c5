/*
 * Loads an INI file as a list of raw lines and answers reads and writes by scanning that list
 * through Locate(), with no index to keep in step. Names are encoded first, so they are compared
 * as bytes in the encoding the lines are held in. Writes edit lines and set FbModified;
 * UpdateFile() then replaces the file on disk. For a code page other than ISO-8859-1,
 * SetLegacyCodePage() must come before the first read or write of non-ASCII text.
 */
#include "uIniFile.h"

#include "uIniValue.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF");
const QByteArray Utf16LEBom("\xFF\xFE", 2);
const QByteArray Utf16BEBom("\xFE\xFF", 2);

bool IsUtf8(const QByteArray& content)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // decode() returns a lazy object and the conversion to QString runs it, so hasError() tells
    // something only after this line.
    const QString text = decoder.decode(content);
    return !decoder.hasError();
}

enum class TLineKind
{
    Other,
    Section,
    Key
};

struct TParsedLine
{
    TLineKind Kind = TLineKind::Other;
    QByteArray Name;  // section or key name
    QByteArray Value; // key value, trimmed
};

// Takes LF before CR, so CR LF goes as a whole and a lone CR goes too. Other blanks stay, because
// WriteString() uses the length of the result to find the line end.
QByteArray WithoutLineEnd(const QByteArray& line)
{
    QByteArray text = line;
    if (text.endsWith('\n'))
        text.chop(1);
    if (text.endsWith('\r'))
        text.chop(1);
    return text;
}

TParsedLine ParseLine(const QByteArray& line, bool firstLine)
{
    QByteArray text = WithoutLineEnd(line);
    // The mark stays in the stored line and is skipped here; otherwise a "[" right behind it would
    // not be seen as the start of a section.
    if (firstLine && text.startsWith(Utf8Bom))
        text.remove(0, Utf8Bom.size());
    text = text.trimmed();

    TParsedLine parsed;
    if (text.isEmpty() || text.startsWith(';') || text.startsWith('#'))
        return parsed;
    // The last bracket closes the name, so "[a[1]]" names the section "a[1]".
    const int closing = text.lastIndexOf(']');
    if (text.startsWith('[') && closing > 0) {
        parsed.Kind = TLineKind::Section;
        parsed.Name = text.mid(1, closing - 1).trimmed();
        return parsed;
    }
    const int equals = text.indexOf('=');
    // The first "=" splits, so "a=b=c" is key "a" with value "b=c". A line such as "=5" has no
    // name and stays Other: lookups pass over it, but it is kept in the file.
    if (equals > 0) {
        parsed.Kind = TLineKind::Key;
        parsed.Name = text.left(equals).trimmed();
        parsed.Value = text.mid(equals + 1).trimmed();
    }
    return parsed;
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// ASCII only: bytes of multi-byte UTF-8 characters must match exactly.
bool SameName(const QByteArray& a, const QByteArray& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// A line break inside a value would start a new line of the file, so it becomes a blank.
QString OneLine(const QString& value)
{
    QString text = value;
    return text.replace(u'\r', u' ').replace(u'\n', u' ');
}

} // namespace

// Indexes into FLines, good until a line is inserted before them; -1 means not found.
struct TIniFile::TKeyLocation
{
    int SectionLine = -1;
    int LastKeyLine = -1; // last key line of the section, -1 when it has none
    int KeyLine = -1;
    QByteArray Value;
};

TIniFile::TIniFile(const QString& fileName)
    : FsFileName(fileName)
{
    QFile file(fileName);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        // Writing over a file we could not read would throw away what it holds.
        FbReadFailed = true;
        FsError = QStringLiteral("the existing file cannot be read (%1)").arg(file.errorString());
        return;
    }
    QByteArray content = file.readAll();
    // The UTF-16 marks are tested first because they are no valid UTF-8, and such a file would
    // otherwise count as Legacy.
    if (content.startsWith(Utf16LEBom) || content.startsWith(Utf16BEBom)) {
        FEncoding = content.startsWith(Utf16LEBom) ? TEncoding::Utf16LE : TEncoding::Utf16BE;
        QStringDecoder decoder(FEncoding == TEncoding::Utf16LE ? QStringDecoder::Utf16LE
                                                               : QStringDecoder::Utf16BE);
        content = QString(decoder.decode(content)).toUtf8();
    } else if (!IsUtf8(content)) {
        FEncoding = TEncoding::Legacy;
    }
    // A line ends at LF, CR LF or a lone CR, as other INI readers take it.
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype end = start;
        while (end < content.size() && content[end] != '\n' && content[end] != '\r')
            ++end;
        // Moves past the terminator, so "a\r\nb\rc" is split into "a\r\n", "b\r" and "c".
        if (end < content.size())
            end += content[end] == '\r' && end + 1 < content.size() && content[end + 1] == '\n' ? 2 : 1;
        FLines.append(content.mid(start, end - start));
        start = end;
    }
}

TIniFile::TKeyLocation TIniFile::Locate(const QByteArray& section, const QByteArray& key) const
{
    TKeyLocation location;
    bool inSection = false;
    for (int i = 0; i < FLines.size(); ++i) {
        const TParsedLine line = ParseLine(FLines[i], i == 0);
        if (line.Kind == TLineKind::Section) {
            // Readers take the first of repeated sections, so the search ends with it.
            if (inSection)
                break;
            inSection = SameName(line.Name, section);
            if (inSection)
                location.SectionLine = i;
        } else if (inSection && line.Kind == TLineKind::Key) {
            location.LastKeyLine = i;
            // The first of repeated keys wins. The scan still goes on, because LastKeyLine must
            // reach the end of the section.
            if (location.KeyLine < 0 && SameName(line.Name, key)) {
                location.KeyLine = i;
                location.Value = line.Value;
            }
        }
    }
    return location;
}

QByteArray TIniFile::Encode(const QString& text) const
{
    // UTF-16 content is held as UTF-8, so a converter is needed for Legacy alone. An unknown code
    // page name falls back to Latin-1.
    if (FEncoding != TEncoding::Legacy)
        return text.toUtf8();
    QStringEncoder encoder(FsLegacyCodePage.constData());
    return encoder.isValid() ? QByteArray(encoder.encode(text)) : text.toLatin1();
}

QString TIniFile::Decode(const QByteArray& bytes) const
{
    if (FEncoding != TEncoding::Legacy)
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(FsLegacyCodePage.constData());
    return decoder.isValid() ? QString(decoder.decode(bytes)) : QString::fromLatin1(bytes);
}

bool TIniFile::SectionExists(const QString& section) const
{
    // A parsed key name is not empty, so the empty key matches nothing and the section line alone
    // decides.
    return Locate(Encode(section), QByteArray()).SectionLine >= 0;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    return Locate(Encode(section), Encode(key)).KeyLine >= 0;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const TKeyLocation location = Locate(Encode(section), Encode(key));
    return location.KeyLine < 0 ? defaultValue : Decode(location.Value);
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    // A missing key reads as empty text, which is no number, so value_or() covers both missing and
    // unusable values.
    return IniStrToInt(ReadString(section, key, QString())).value_or(defaultValue);
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

QByteArray TIniFile::LineEnd() const
{
    for (const QByteArray& line : FLines) {
        // CR LF is tested first because such a line also ends with LF. The first terminated line
        // decides for new lines; with none, LF is used.
        if (line.endsWith("\r\n"))
            return "\r\n";
        if (line.endsWith('\n'))
            return "\n";
        if (line.endsWith('\r'))
            return "\r";
    }
    return "\n";
}

void TIniFile::EnsureTerminated(int lineIndex)
{
    // Without an ending here, a line added behind this one would run into it.
    if (!FLines[lineIndex].endsWith('\n') && !FLines[lineIndex].endsWith('\r'))
        FLines[lineIndex].append(LineEnd());
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    const QByteArray sectionName = Encode(section);
    const QByteArray keyName = Encode(key);
    const QByteArray valueBytes = Encode(OneLine(value));
    const TKeyLocation location = Locate(sectionName, keyName);
    const QByteArray eol = LineEnd();

    if (location.KeyLine >= 0) {
        // Keep the key's own spelling and the blanks around "=" and its line end.
        const QByteArray& old = FLines[location.KeyLine];
        const QByteArray body = WithoutLineEnd(old);
        int valueStart = body.indexOf('=') + 1;
        while (valueStart < body.size() && (body[valueStart] == ' ' || body[valueStart] == '\t'))
            ++valueStart;
        // For "Port = 1\r\n" and the value "80", valueStart is 7 and the result is "Port =
        // 80\r\n". old refers to the line in the list, so the new text is built completely before
        // it is assigned.
        const QByteArray replaced = body.left(valueStart) + valueBytes + old.mid(body.size());
        if (replaced != old) {
            FLines[location.KeyLine] = replaced;
            FbModified = true;
        }
        return;
    }

    const QByteArray keyLine = keyName + '=' + valueBytes + eol;
    if (location.SectionLine >= 0) {
        // Going in after the last key leaves comments and blank lines before the next section
        // where they were; a section without keys gets the line right under its header.
        const int after = location.LastKeyLine >= 0 ? location.LastKeyLine : location.SectionLine;
        EnsureTerminated(after);
        FLines.insert(after + 1, keyLine);
    } else {
        if (!FLines.isEmpty()) {
            EnsureTerminated(FLines.size() - 1);
            // One blank line sets the new section apart, unless the file already ends with one.
            if (!WithoutLineEnd(FLines.last()).trimmed().isEmpty())
                FLines.append(eol);
        }
        FLines.append('[' + sectionName + ']' + eol);
        FLines.append(keyLine);
    }
    FbModified = true;
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::UpdateFile()
{
    if (FbReadFailed)
        return false;
    if (!FbModified)
        return true;

    QSaveFile file(FsFileName);
    if (!file.open(QIODevice::WriteOnly)) {
        FsError = file.errorString();
        return false;
    }
    if (FEncoding == TEncoding::Utf16LE || FEncoding == TEncoding::Utf16BE) {
        QStringEncoder encoder(FEncoding == TEncoding::Utf16LE ? QStringEncoder::Utf16LE
                                                               : QStringEncoder::Utf16BE,
                               QStringEncoder::Flag::WriteBom);
        // The lines are joined before encoding so that the byte order mark is written once, at the
        // start.
        file.write(encoder.encode(QString::fromUtf8(FLines.join())));
    } else {
        for (const QByteArray& line : FLines)
            file.write(line);
    }
    // QSaveFile remembers a failed write and reports it here, and the old file then stays.
    // FbModified is cleared after this point, so a failed save can be tried again.
    if (!file.commit()) {
        FsError = file.errorString();
        return false;
    }
    FbModified = false;
    return true;
}
