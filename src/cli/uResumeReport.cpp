/*
 * Finds which units passed in an earlier report, and keeps their rows. The first character picks
 * the form: "[" means a JSON array, "{" JSON lines, and other text CSV. TakeJsonRow and TakeCsv
 * both drop rows that did not pass, and fill the keys and the rows to carry over side by side.
 */
#include "uResumeReport.h"

#include "uCliError.h"
#include "uDelimitedText.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QString PassedResult = QStringLiteral("ok");

QString RowKey(const QString& AsMac, const QString& AsLink)
{
    // A MAC is put in upper case, so a lookup in PassedKeys must use upper case too; a link is
    // kept as written.
    return AsMac.isEmpty() ? AsLink : AsMac.toUpper();
}

[[noreturn]] void NoReport(const QString& AsFileName, const QString& AsWhy)
{
    throw ECliError(ecUsage, QStringLiteral("--resume \"%1\": %2").arg(AsFileName, AsWhy));
}

void TakeJsonRow(const QJsonObject& ARow, TResumeReport& AReport)
{
    if (ARow.value(QStringLiteral("result")).toString() != PassedResult)
        return;
    AReport.PassedKeys << RowKey(ARow.value(QStringLiteral("mac")).toString(),
                                 ARow.value(QStringLiteral("link")).toString());
    AReport.Passed.JsonRows << ARow;
}

// The records of CSV text: a line break inside a quoted value belongs to the value.
QStringList CsvRecords(const QString& AsText)
{
    QStringList records;
    QString record;
    bool quoted = false;
    for (const QChar c : AsText) {
        // A doubled quote inside a value flips the flag twice and leaves it as it was, so the
        // value stays open until its real closing quote.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char('\n') && !quoted) {
            records << record;
            record.clear();
        } else {
            record += c;
        }
    }
    // The trimmed text has no closing line break, so the last record is added here. The list is
    // therefore never empty, and TakeCsv can take its first entry.
    records << record;
    return records;
}

void TakeCsv(const QStringList& ALines, const QString& AsFileName, TResumeReport& AReport)
{
    const QStringList header = SplitDelimitedText(ALines.first(), QLatin1Char(','), true, QLatin1Char('"'));
    const auto mac = header.indexOf(QStringLiteral("mac"));
    const auto link = header.indexOf(QStringLiteral("link"));
    const auto result = header.indexOf(QStringLiteral("result"));
    if (link < 0 || result < 0)
        NoReport(AsFileName, QStringLiteral("no \"link\" and \"result\" columns"));
    AReport.Passed.Format = TReportFormat::Csv;
    AReport.Passed.CsvHeader = header;
    for (const QString& line : ALines.mid(1)) {
        const QStringList row = SplitDelimitedText(line, QLatin1Char(','), true, QLatin1Char('"'));
        // The size check comes first so that the indexes stay within the row; it also drops a last
        // row that breaks off before its final columns.
        if (row.size() != header.size() || row[result] != PassedResult)
            continue;
        AReport.PassedKeys << RowKey(mac < 0 ? QString() : row[mac], row[link]);
        AReport.Passed.CsvRows << row;
    }
}

} // namespace

TResumeReport LoadResumeReport(const QString& AsFileName)
{
    QFile file(AsFileName);
    if (!file.open(QIODevice::ReadOnly))
        NoReport(AsFileName, file.errorString());
    const QByteArray text = file.readAll().trimmed();
    TResumeReport report;
    if (text.startsWith('[')) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text, &error);
        // Unlike JSON lines, an array must parse whole: one that breaks off gives a null document,
        // and the report is refused.
        if (!document.isArray())
            NoReport(AsFileName, error.errorString());
        report.Passed.Format = TReportFormat::Json;
        for (const QJsonValue& row : document.array())
            TakeJsonRow(row.toObject(), report);
    } else if (text.startsWith('{')) {
        report.Passed.Format = TReportFormat::JsonLines;
        // A run cut short mid-line leaves a last line that is not whole; it passed nothing.
        for (const QByteArray& line : text.split('\n'))
            TakeJsonRow(QJsonDocument::fromJson(line).object(), report);
    } else if (!text.isEmpty()) {
        TakeCsv(CsvRecords(QString::fromUtf8(text)), AsFileName, report);
    } else {
        NoReport(AsFileName, QStringLiteral("the file is empty"));
    }
    return report;
}
