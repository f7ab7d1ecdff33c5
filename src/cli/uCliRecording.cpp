#include "uCliRecording.h"

#include "uCliArgs.h"
#include "uCliError.h"
#include "uConsole.h"
#include "uOneModule.h"
#include "uRecordWriter.h"
#include "uTerminalText.h"
#include "uUnitReport.h"

namespace {

// Long enough for a server on the line to take a run's records, short enough not to hold up a script.
constexpr int DeliveryWaitMs = 5000;

} // namespace

void TCliRecording::AddOptions(TCliArgs& AArgs)
{
    AArgs.Add(
        {"records",
         "Also deliver the provisioning record to this PostgreSQL database "
         "(postgresql://[user@]host[:port]/database; ?host=/folder for a Unix socket). The password, if "
         "any, goes in ~/.pgpass.",
         "URL"});
}

std::optional<TRecordsTarget> TCliRecording::ServerOf(const TCliArgs& AArgs)
{
    if (!AArgs.IsSet(QStringLiteral("records")))
        return std::nullopt;
    QString why;
    const auto server = ParseRecordsUrl(AArgs.Value(QStringLiteral("records")), &why);
    if (!server)
        throw ECliError(ecUsage, QStringLiteral("--records: ") + why);
    return server;
}

TCliRecording::TCliRecording(const TCliArgs& AArgs)
{
    const std::optional<TRecordsTarget> server = ServerOf(AArgs);
    if (server)
        FsServer = server->Display();
    FWriter = std::make_unique<TRecordWriter>(LocalRecordsTarget(), server);
    QObject::connect(FWriter.get(), &TRecordWriter::Problem, [](const QString& AsText) {
        PrintErr(QStringLiteral("records: ") + TerminalSafe(AsText));
    });
    FWriter->Prepare();
}

TCliRecording::~TCliRecording()
{
    // Without a server there is nothing to wait for. With one, Flush is given 5000 ms, and its
    // failure is only printed, leaving the exit code alone.
    if (!FsServer.isEmpty() && !FWriter->Flush(DeliveryWaitMs))
        PrintErr(QStringLiteral("records: not yet delivered to %1; they wait in the station's outbox for "
                                "a later run")
                     .arg(FsServer));
}

void TCliRecording::Keep(const TProvisionRecord& ARecord)
{
    FWriter->Write(ARecord);
}

std::unique_ptr<TOneModule> TCliRecording::Reach(const TCliArgs& AArgs, const TParamValues& AWanted,
                                                 const std::function<void(const TUnitReport&)>& AUnreached)
{
    try {
        return std::make_unique<TOneModule>(AArgs);
    } catch (const ECliError& AError) {
        if (AError.Code() != ecNoLink)
            throw;
        TUnitReport report;
        const bool serial = AArgs.IsSet(QStringLiteral("port"));
        report.sLink = serial ? AArgs.Value(QStringLiteral("port")) : QString();
        report.sMac = serial ? QString() : AArgs.Mac(QStringLiteral("udp"));
        report.Code = ecNoLink;
        report.sError = AError.Message();
        report.Wanted = AWanted;
        Keep(report.ToRecord());
        if (AUnreached)
            AUnreached(report);
        throw;
    }
}
