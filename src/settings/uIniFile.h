#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// An INI file kept in memory that changes only the lines it writes: comments, unknown keys, blank
// lines, other sections, line endings and values written unchanged stay byte for byte. Section and
// key names match without regard to ASCII case. The file keeps its encoding: UTF-8, UTF-16 with its
// byte order mark, or an 8-bit code page (a file that is no valid UTF-8). Nothing reaches the disk
// before UpdateFile().
class TIniFile
{
public:
    // Reads the file if it exists; a missing file is an empty one, written in UTF-8.
    explicit TIniFile(const QString& fileName);

    const QString& FileName() const { return FsFileName; }
    // The code page, as ICU names it, of a file that is no valid UTF-8; ISO-8859-1 until set, which
    // keeps every byte.
    void SetLegacyCodePage(const QByteArray& codePage) { FsLegacyCodePage = codePage; }

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;

    // The value trimmed of surrounding blanks; a present but empty value is the empty text.
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    // The default when the key is missing or its value is no number (see IniStrToInt).
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    // True for any number other than 0; the default when the value is no number.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

    // Replaces the key's line, or adds it after the last key of its section, or appends the section.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);

    // Writes the changed text through a temporary file that replaces the old one only when complete.
    // Returns false, with ErrorString() telling why, when the file could not be read or written.
    bool UpdateFile();
    const QString& ErrorString() const { return FsError; }

private:
    struct TKeyLocation;
    enum class TEncoding
    {
        Utf8,
        Utf16LE,
        Utf16BE,
        Legacy
    };

    QByteArray Encode(const QString& text) const;
    QString Decode(const QByteArray& bytes) const;

    TKeyLocation Locate(const QByteArray& section, const QByteArray& key) const;
    void EnsureTerminated(int lineIndex);
    QByteArray LineEnd() const;

    QString FsFileName;
    // Each with its own line end, the last one possibly without; in UTF-8 for a UTF-16 file, which
    // is converted back as a whole when written.
    QList<QByteArray> FLines;
    TEncoding FEncoding = TEncoding::Utf8;
    QByteArray FsLegacyCodePage = "ISO-8859-1";
    QString FsError;
    bool FbReadFailed = false;
    bool FbModified = false;
};
