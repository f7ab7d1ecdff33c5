#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

// Script files of the command-script panel, without any widget: one line per row, five fields
// joined by "|" (run tick, command, hex tick, line-end tick, delay text), no header, no quoting.
// Files are read and written in the system's 8-bit code page: the ANSI code page on Windows, the
// locale's encoding (UTF-8) elsewhere.

// The panel's rows at least, and at most: a script file may hold more rows than the panel shows
// at first, but no more than a person can work through.
inline constexpr int CommandRowCount = 24;
inline constexpr int MaxScriptRows = 500;

// What one row of the panel shows.
struct TCommandRow
{
    bool Choose = false;
    QString Command;
    bool Hex = false;
    bool Enter = false;
    QString Delay;

    bool operator==(const TCommandRow& other) const
    {
        return Choose == other.Choose && Command == other.Command && Hex == other.Hex &&
               Enter == other.Enter && Delay == other.Delay;
    }
};

// One row of a run.
struct TCommands
{
    bool CheckStatus = false; // not used
    QString Command;
    bool Hex = false;
    bool Enter = false;
    qint32 Delay = 0; // milliseconds
};

// The rows a script gives: CommandRowCount of them, or as many as its last row needs up to
// MaxScriptRows; those its lines did not fill are left clear. Reading stops at the first error; rows
// read before it keep their values.
struct TScriptLoad
{
    QVector<TCommandRow> Rows = QVector<TCommandRow>(CommandRowCount);
    QString Error;    // empty when every row read was taken
    int RowsLeft = 0; // rows past MaxScriptRows, not taken
};

// Line k fills row k when it holds five fields: the first, the command (everything up to the last
// three, blanks and "|" included), and the last three; other lines leave their row clear. A tick
// that is neither a boolean word nor a number stops with a conversion error.
TScriptLoad ParseScript(const QByteArray& AFileBytes);
// As ParseScript over the file's bytes; a missing file gives clear rows and no error.
TScriptLoad ReadScriptFile(const QString& AsFileName);

// The row as one script line, without its line end.
QString ScriptLine(const TCommandRow& ARow);
// Appends the line and CR LF to the file (created when missing), opening and closing it for this
// one line, under a lock shared by the whole process.
bool AppendTextLine(const QString& AsFileName, const QString& AsLine, QString* AError);

// Replaces the file with one line per row, as a whole: a failed write leaves the old file.
bool WriteScriptFile(const QString& AsFileName, const QVector<TCommandRow>& ARows, QString* AError);

// The run record of a row: the delay box read as an integer, 0 when empty; nullopt with the
// conversion error in AError when it is not one.
std::optional<TCommands> CommandsOf(const TCommandRow& ARow, QString* AError);
// The text a run sends for the record: the command, or its hex form when Hex is set, followed by
// CR LF when Enter is set.
QString CommandText(const TCommands& ACommands);

// The messages of the errors above, as the user sees them.
QString ItemNotFoundMessage();
QString InvalidBooleanMessage(const QString& AsText);
QString InvalidIntegerMessage(const QString& AsText);
