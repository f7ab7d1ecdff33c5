// tarvo read: a module's version, node id and parameters.
#include "uAwait.h"
#include "uCliArgs.h"
#include "uCliCommands.h"
#include "uCliError.h"
#include "uCliRecording.h"
#include "uConsole.h"
#include "uOneModule.h"
#include "uParamRules.h"
#include "uProvisionJob.h"
#include "uQuitScope.h"
#include "uTerminalText.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

void PrintValues(const TUnitReport& AReport, bool AbJson)
{
    if (AbJson) {
        const QJsonObject read{{"result", AReport.ResultText()},
                               {"error", AReport.sError},
                               {"link", AReport.sLink},
                               {"mac", AReport.sMac},
                               {"version", AReport.sVersion},
                               {"node_id", AReport.sNodeId},
                               {"params", AReport.ToJson().value("before")}};
        PrintOut(QString::fromUtf8(QJsonDocument(read).toJson(QJsonDocument::Indented)).trimmed());
        return;
    }
    if (!AReport.sVersion.isEmpty())
        PrintOut(QStringLiteral("VER=") + TerminalSafe(AReport.sVersion));
    if (!AReport.sNodeId.isEmpty())
        PrintOut(QStringLiteral("NID=") + TerminalSafe(AReport.sNodeId));
    for (const QString& word : ParamWords())
        if (AReport.Before.contains(word))
            PrintOut(word + QLatin1Char('=') + TerminalSafe(AReport.Before[word]));
}

} // namespace

int RunRead(const QStringList& AArgs)
{
    TCliArgs args(
        QStringLiteral("read"),
        QStringLiteral("Takes the module into config mode, reads its firmware version (VER), node id "
                       "(NID) and its twelve parameters, prints them as WORD=value lines, and leaves "
                       "config mode again."));
    TOneModule::AddOptions(args);
    args.Add({"json", "Print a JSON object instead, with the result and the error (empty after success) "
                      "at the top."});
    args.Add(
        {"save", "Also write the parameters to FILE as a profile for the write and batch commands.", "FILE"});
    TCliRecording::AddOptions(args);
    if (!args.Parse(AArgs))
        return ecOk;
    TCliRecording recording(args);

    const bool json = args.IsSet(QStringLiteral("json"));
    const std::unique_ptr<TOneModule> module = recording.Reach(args, {}, [json](const TUnitReport& AReport) {
        if (json)
            PrintValues(AReport, json);
    });
    TProvisionJob job(module->Session(), {}, false);
    const TQuitScope quit([&job](int ASignal) { job.Interrupt(ASignal); });
    Await<bool>([&](std::function<void(bool)> ADone) {
        QObject::connect(&job, &TProvisionJob::Finished, [ADone] { ADone(true); });
        job.Start();
    });
    TUnitReport& report = job.Report();
    report.sLink = module->Link();
    report.sMac = module->Mac();
    recording.Keep(report.ToRecord());
    PrintValues(report, json);
    if (report.Code != ecOk)
        throw ECliError(report.Code, report.sError);
    QString error;
    if (args.IsSet(QStringLiteral("save")) &&
        !SaveParamProfile(args.Value(QStringLiteral("save")), report.Before, &error))
        throw ECliError(ecFailed, error);
    return ecOk;
}
