#pragma once

#include "uFleetRunner.h"

#include <QFile>
#include <QJsonArray>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <memory>

enum class TReportFormat
{
    Csv,
    Json,     // one array, rewritten whole as each unit ends
    JsonLines // one object per line, for other programs to follow
};

// The format a --format value names ("csv", "json", "jsonl"); when none is given, the one the file
// name ends with, else CSV. Throws ECliError (ecUsage) for an unknown name.
TReportFormat ReportFormatFor(const QString& AsFormat, const QString& AsFileName);

// Rows that a resumed run carries over from the report of an earlier one, in that report's form.
struct TCarriedRows
{
    TReportFormat Format = TReportFormat::Csv;
    QStringList CsvHeader;
    QList<QStringList> CsvRows;
    QList<QJsonObject> JsonRows;
};

// A fleet run's report, written as each unit ends, so that a run that is cut short keeps what was
// done: CSV and JSON lines in the order the units end, a JSON array in unit order. Without a file name, CSV
// and JSON lines go to standard output as they come, a JSON array at the end.
class TReportWriter
{
public:
    // Throws ECliError (ecFailed) when the file cannot be written.
    TReportWriter(TReportFormat AFormat, const QString& AsFileName, const QStringList& ACsvHeader);
    ~TReportWriter();

    // Rows of an earlier run, put first; only rows in this report's own form and columns are kept,
    // the answer is how many were.
    int Carry(const TCarriedRows& ARows);
    void Add(const TFleetOutcome& AOutcome);
    // Writes what is still held (the JSON array to standard output).
    void Finish();

private:
    void WriteLine(const QString& AsLine);
    void RewriteJson();

    TReportFormat FFormat;
    QString FsFileName;
    QStringList FCsvHeader;
    std::unique_ptr<QFile> FFile;
    QJsonArray FJsonRows;
    int FiCarried = 0; // rows of an earlier run at the start of FJsonRows
};
