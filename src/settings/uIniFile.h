#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// An INI file kept in memory that changes only the lines it writes: comments, unknown keys, blank
// lines, other sections and line endings stay byte for byte. Section and key names match without
// regard to ASCII case. Nothing reaches the disk before UpdateFile().
class TIniFile
{
public:
    // Reads the file if it exists; a missing file is an empty one.
    explicit TIniFile(const QString& fileName);

    const QString& FileName() const { return FsFileName; }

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

    TKeyLocation Locate(const QByteArray& section, const QByteArray& key) const;
    void EnsureTerminated(int lineIndex);
    QByteArray LineEnd() const;

    QString FsFileName;
    QList<QByteArray> FLines; // each with its own line end, the last one possibly without
    QString FsError;
    bool FbReadFailed = false;
    bool FbModified = false;
};
