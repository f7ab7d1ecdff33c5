// tarvo records: the provisioning records of this station, or of the line's server.
#include "uCliArgs.h"
#include "uCliCommands.h"
#include "uCliError.h"
#include "uCliRecording.h"
#include "uConsole.h"
#include "uRecordStore.h"
#include "uRecordWriter.h"
#include "uTerminalText.h"

namespace {

// The time limit handed to Flush for delivering queued records before the server is read.
constexpr int DeliveryWaitMs = 5000;

// An ISO 8601 date or date-time; without a zone it is this computer's local time.
QDateTime SinceOf(const QString& AsText)
{
    // Tried as a date-time first, then as a plain date, which stands for the start of that day. An
    // invalid QDate gives an invalid start of day, so one check after both attempts is enough:
    // "tomorrow" fails both and is refused.
    QDateTime since = QDateTime::fromString(AsText, Qt::ISODateWithMs);
    if (!since.isValid())
        since = QDate::fromString(AsText, Qt::ISODate).startOfDay();
    if (!since.isValid())
        throw ECliError(
            ecUsage,
            QStringLiteral("--since wants a date or time such as 2024-05-01 or 2024-05-01T08:30, not "
                           "\"%1\"")
                .arg(AsText));
    return since;
}

// The match is exact, so "OK" in capitals is refused as well. Throwing on other words keeps a
// typing error from looking like a search without hits.
TRecordFilter::TResult ResultOf(const QString& AsText)
{
    if (AsText == QLatin1String("ok"))
        return TRecordFilter::TResult::Passed;
    if (AsText == QLatin1String("failed"))
        return TRecordFilter::TResult::Failed;
    throw ECliError(ecUsage, QStringLiteral("--result is ok or failed, not \"%1\"").arg(AsText));
}

QString Line(const TProvisionRecord& ARecord)
{
    QString line =
        QStringLiteral("%1  %2  %3  %4  %5  %6  %7")
            .arg(ARecord.Time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), ARecord.sStation,
                 ARecord.sTool, ARecord.sKind, ARecord.sMac.isEmpty() ? QStringLiteral("-") : ARecord.sMac,
                 ARecord.sLink, ARecord.sResult);
    if (!ARecord.sError.isEmpty())
        line += QStringLiteral(": ") + ARecord.sError;
    if (!ARecord.sUndelivered.isEmpty())
        line += QStringLiteral("  (not delivered: %1)").arg(ARecord.sUndelivered);
    return line;
}

} // namespace

int RunRecords(const QStringList& AArgs)
{
    TCliArgs args(
        QStringLiteral("records"),
        QStringLiteral("Prints the provisioning records of this station (its own file in "
                       "$XDG_DATA_HOME/velmar-tarvo-p/), oldest first; with --records, those of the "
                       "line's server, after handing it what this station still had queued."));
    args.Add({"mac", "Only the records of the module with this MAC.", "MAC"});
    args.Add({"since", "Only records from this date or time on (ISO 8601; local time without a zone).", "T"});
    args.Add({"result", "Only records with this result: ok or failed.", "R"});
    args.Add({"csv", "Print CSV."});
    args.Add({"json", "Print a JSON array."});
    args.Add({"undelivered",
              "Only the records the line's server refused, each with its reason; they stay on this "
              "station."});
    args.Add({"records", "Read this PostgreSQL database (postgresql://[user@]host[:port]/database).", "URL"});
    if (!args.Parse(AArgs))
        return ecOk;
    if (args.IsSet(QStringLiteral("csv")) && args.IsSet(QStringLiteral("json")))
        throw ECliError(ecUsage, QStringLiteral("give --csv or --json, not both"));
    TRecordFilter filter;
    if (args.IsSet(QStringLiteral("mac")))
        filter.sMac = args.Mac(QStringLiteral("mac"));
    if (args.IsSet(QStringLiteral("since")))
        filter.Since = SinceOf(args.Value(QStringLiteral("since")));
    if (args.IsSet(QStringLiteral("result")))
        filter.Result = ResultOf(args.Value(QStringLiteral("result")));
    filter.bUndelivered = args.IsSet(QStringLiteral("undelivered"));

    // What the server refused is known to this station alone.
    TRecordsTarget target = LocalRecordsTarget();
    if (const auto server = TCliRecording::ServerOf(args)) {
        TRecordWriter(LocalRecordsTarget(), server).Flush(DeliveryWaitMs);
        if (!filter.bUndelivered)
            target = *server;
    }
    TRecordStore store;
    if (!store.Open(target))
        throw ECliError(ecFailed, store.LastError());
    const auto records = store.Find(filter);
    if (!records)
        throw ECliError(ecFailed, store.LastError());
    if (args.IsSet(QStringLiteral("csv")))
        PrintOut(QString::fromUtf8(RecordsCsv(*records)).trimmed());
    else if (args.IsSet(QStringLiteral("json")))
        PrintOut(QString::fromUtf8(RecordsJson(*records)).trimmed());
    else
        for (const TProvisionRecord& record : *records)
            PrintOut(TerminalSafe(Line(record)));
    return ecOk;
}
