/*
 * Writes fleet results as CSV, JSON lines or one JSON array, to a file or to standard output. CSV
 * and JSON lines go straight through WriteLine, while array rows collect in FJsonRows and
 * RewriteJson replaces the file after each change. FiCarried marks where the rows of an earlier
 * run end, so Carry has to come before the first Add. Finish prints the array when there is no
 * file.
 */
#include "uReportWriter.h"

#include "uCliError.h"
#include "uConsole.h"
#include "uDelimitedText.h"

#include <QJsonDocument>

namespace {

[[noreturn]] void CannotWrite(const QString& AsFileName, const QString& AsWhy)
{
    throw ECliError(ecFailed, QStringLiteral("cannot write the report \"%1\": %2").arg(AsFileName, AsWhy));
}

} // namespace

TReportFormat ReportFormatFor(const QString& AsFormat, const QString& AsFileName)
{
    QString format = AsFormat.toLower();
    if (format.isEmpty())
        format = AsFileName.section(QLatin1Char('.'), -1).toLower();
    if (format == QLatin1String("json"))
        return TReportFormat::Json;
    if (format == QLatin1String("jsonl"))
        return TReportFormat::JsonLines;
    // Testing AsFormat here, not format, lets an unknown file ending fall back to CSV:
    // "report.txt" without --format gives CSV, while --format txt throws.
    if (format == QLatin1String("csv") || AsFormat.isEmpty())
        return TReportFormat::Csv;
    throw ECliError(ecUsage, QStringLiteral("--format must be csv, json or jsonl, not \"%1\"").arg(AsFormat));
}

TReportWriter::TReportWriter(TReportFormat AFormat, const QString& AsFileName, const QStringList& ACsvHeader)
    : FFormat(AFormat)
    , FsFileName(AsFileName)
    , FCsvHeader(ACsvHeader)
{
    // A JSON array goes through QSaveFile instead. Opening here truncates the file, so rows to be
    // carried over from the same path must be loaded beforehand.
    if (!FsFileName.isEmpty() && FFormat != TReportFormat::Json) {
        FFile = std::make_unique<QFile>(FsFileName);
        if (!FFile->open(QIODevice::WriteOnly | QIODevice::Truncate))
            CannotWrite(FsFileName, FFile->errorString());
    }
    if (FFormat == TReportFormat::Csv)
        WriteLine(ComposeCommaText(FCsvHeader));
    else if (FFormat == TReportFormat::Json && !FsFileName.isEmpty())
        RewriteJson();
}

TReportWriter::~TReportWriter() = default;

int TReportWriter::Carry(const TCarriedRows& ARows)
{
    if (ARows.Format == TReportFormat::Csv) {
        // Columns must match in name and order, or the carried values would sit under the wrong
        // headings.
        if (FFormat != TReportFormat::Csv || ARows.CsvHeader != FCsvHeader)
            return 0;
        for (const QStringList& row : ARows.CsvRows)
            WriteLine(ComposeCommaText(row));
        return int(ARows.CsvRows.size());
    }
    if (FFormat == TReportFormat::Csv)
        return 0;
    for (const QJsonObject& row : ARows.JsonRows) {
        if (FFormat == TReportFormat::JsonLines)
            WriteLine(QString::fromUtf8(QJsonDocument(row).toJson(QJsonDocument::Compact)));
        else
            FJsonRows.append(row);
    }
    FiCarried += int(ARows.JsonRows.size());
    if (FFormat == TReportFormat::Json && !FsFileName.isEmpty())
        RewriteJson();
    return int(ARows.JsonRows.size());
}

void TReportWriter::Add(const TFleetOutcome& AOutcome)
{
    switch (FFormat) {
    case TReportFormat::Csv:
        WriteLine(ComposeCommaText(AOutcome.CsvRow));
        break;
    case TReportFormat::JsonLines:
        WriteLine(QString::fromUtf8(QJsonDocument(AOutcome.Json).toJson(QJsonDocument::Compact)));
        break;
    case TReportFormat::Json: {
        // The array is written whole anyway, so it stays in unit order.
        auto at = FJsonRows.begin() + FiCarried;
        // Carried rows are skipped, as their unit numbers belong to another run. With two carried
        // rows followed by units 1 and 4, unit 3 passes unit 1, stops at unit 4 and goes in at
        // index 3.
        while (at != FJsonRows.end() &&
               at->toObject().value(QStringLiteral("unit")).toInt() <= AOutcome.iUnit)
            ++at;
        FJsonRows.insert(at, AOutcome.Json);
        if (!FsFileName.isEmpty())
            RewriteJson();
        break;
    }
    }
}

void TReportWriter::Finish()
{
    if (FFormat == TReportFormat::Json && FsFileName.isEmpty())
        PrintOut(QString::fromUtf8(QJsonDocument(FJsonRows).toJson(QJsonDocument::Indented)).trimmed());
}

void TReportWriter::WriteLine(const QString& AsLine)
{
    if (!FFile) {
        PrintOut(AsLine);
        return;
    }
    // Flushed at once: a run that is cut short keeps every row written so far.
    if (FFile->write((AsLine + QLatin1Char('\n')).toUtf8()) < 0 || !FFile->flush())
        CannotWrite(FsFileName, FFile->errorString());
}

void TReportWriter::RewriteJson()
{
    // Replaced whole, so that the file is always one complete array.
    QSaveFile out(FsFileName);
    // QSaveFile writes to a temporary file that takes the real name on commit, so a failed write
    // leaves the earlier report as it was.
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(QJsonDocument(FJsonRows).toJson(QJsonDocument::Indented)) < 0 || !out.commit())
        CannotWrite(FsFileName, out.errorString());
}
