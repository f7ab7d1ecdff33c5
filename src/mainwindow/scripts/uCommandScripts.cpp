#include "uCommandScripts.h"

#include "uPublic.h"

#include <QFile>
#include <QMutex>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <iterator>
#include <limits>

namespace {

constexpr int FieldCount = 5;
const QChar FieldSeparator = u'|';

QString BoolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// "true" or "false" in any case, or an integer where 0 means false.
std::optional<bool> ReadBool(const QString& text)
{
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    qlonglong number = 0;
    if (TryStrToInteger(text, number))
        return number != 0;
    return std::nullopt;
}

// A byte-order mark chooses its Unicode encoding; text without one is in the system's code page.
QString DecodeScript(const QByteArray& bytes)
{
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(marked.value_or(QStringConverter::System));
    return decoder(bytes);
}

// Lines end at CR LF, CR or LF; a line end at the very end starts no further line.
QStringList SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

// The five fields of a row's line, split at "|" only. The command is what lies between the first
// field and the last three, so a command keeps its blanks and even a "|" of its own, and every line
// comes back exactly as it was saved.
std::optional<QStringList> RowFields(const QString& line)
{
    QStringList parts = line.split(FieldSeparator);
    if (parts.size() < FieldCount)
        return std::nullopt;
    const QStringList tail = parts.mid(parts.size() - 3);
    const QString command = parts.mid(1, parts.size() - 4).join(FieldSeparator);
    return QStringList{parts.first(), command} + tail;
}

// The row of a five-field line; the error of its first tick that is no boolean.
std::optional<TCommandRow> ReadRow(const QStringList& fields, QString& error)
{
    constexpr int tickFields[] = {0, 2, 3};
    bool ticks[std::size(tickFields)] = {};
    for (std::size_t i = 0; i < std::size(tickFields); ++i) {
        const std::optional<bool> tick = ReadBool(fields[tickFields[i]]);
        if (!tick) {
            error = InvalidBooleanMessage(fields[tickFields[i]]);
            return std::nullopt;
        }
        ticks[i] = *tick;
    }
    return TCommandRow{ticks[0], fields[1], ticks[1], ticks[2], fields[4]};
}

QByteArray EncodedLine(const QString& line)
{
    QStringEncoder encoder(QStringConverter::System);
    return encoder(line + QStringLiteral("\r\n"));
}

QMutex& AppendLock()
{
    static QMutex lock;
    return lock;
}

} // namespace

TScriptLoad ParseScript(const QByteArray& AFileBytes)
{
    TScriptLoad load;
    const QStringList lines = SplitLines(DecodeScript(AFileBytes));
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const std::optional<QStringList> fields = RowFields(lines[k]);
        if (!fields)
            continue;
        if (k >= MaxScriptRows) {
            ++load.RowsLeft;
            continue;
        }
        // A row is taken whole or not at all: a bad tick leaves it clear.
        const std::optional<TCommandRow> row = ReadRow(*fields, load.Error);
        if (!row)
            break;
        if (k >= load.Rows.size())
            load.Rows.resize(k + 1);
        load.Rows[k] = *row;
    }
    return load;
}

TScriptLoad ReadScriptFile(const QString& AsFileName)
{
    QFile file(AsFileName);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        TScriptLoad load;
        load.Error = file.errorString();
        return load;
    }
    return ParseScript(file.readAll());
}

QString ScriptLine(const TCommandRow& ARow)
{
    return QStringList{BoolText(ARow.Choose), ARow.Command, BoolText(ARow.Hex), BoolText(ARow.Enter),
                       ARow.Delay}
        .join(FieldSeparator);
}

bool AppendTextLine(const QString& AsFileName, const QString& AsLine, QString* AError)
{
    const QByteArray bytes = EncodedLine(AsLine);
    const QMutexLocker locker(&AppendLock());
    QFile file(AsFileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(bytes) == bytes.size() &&
        file.flush())
        return true;
    if (AError)
        *AError = QStringLiteral("%1: %2").arg(AsFileName, file.errorString());
    return false;
}

bool WriteScriptFile(const QString& AsFileName, const QVector<TCommandRow>& ARows, QString* AError)
{
    QByteArray bytes;
    for (const TCommandRow& row : ARows)
        bytes += EncodedLine(ScriptLine(row));
    const QMutexLocker locker(&AppendLock());
    QSaveFile file(AsFileName);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (AError)
        *AError = QStringLiteral("%1: %2").arg(AsFileName, file.errorString());
    return false;
}

std::optional<TCommands> CommandsOf(const TCommandRow& ARow, QString* AError)
{
    qlonglong delay = 0;
    if (!ARow.Delay.isEmpty() &&
        (!TryStrToInteger(ARow.Delay, delay) || delay < std::numeric_limits<qint32>::min() ||
         delay > std::numeric_limits<qint32>::max())) {
        if (AError)
            *AError = InvalidIntegerMessage(ARow.Delay);
        return std::nullopt;
    }
    return TCommands{ARow.Choose, ARow.Command, ARow.Hex, ARow.Enter, qint32(delay)};
}

QString CommandText(const TCommands& ACommands)
{
    QString text = ACommands.Hex ? StrToHex(ACommands.Command) : ACommands.Command;
    if (ACommands.Enter)
        text += QStringLiteral("\r\n");
    return text;
}

QString ItemNotFoundMessage()
{
    return QStringLiteral("Item not found");
}

QString InvalidBooleanMessage(const QString& AsText)
{
    return QStringLiteral("'%1' is not a valid boolean value").arg(AsText);
}

QString InvalidIntegerMessage(const QString& AsText)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(AsText);
}
