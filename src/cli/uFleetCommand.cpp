#include "uFleetCommand.h"

#include "uCliArgs.h"
#include "uCliError.h"
#include "uConsole.h"
#include "uFleetProgress.h"
#include "uQuitScope.h"

#include <algorithm>

namespace {

constexpr int MaxJobs = 1024;

} // namespace

void TFleetCommand::AddOptions(TCliArgs& AArgs, int AiDefaultJobs, const QString& AsDefaultJobs)
{
    AArgs.Add({"jobs",
               QStringLiteral("Modules in flight at once (default %1).")
                   .arg(AsDefaultJobs.isEmpty() ? QString::number(AiDefaultJobs) : AsDefaultJobs),
               "N"});
    AArgs.Add({"report", "Write the report to FILE instead of standard output.", "FILE"});
    AArgs.Add({"format",
               "Report format: csv, json or jsonl (default: the ending of --report's name if it is one of "
               "these, else csv).",
               "F"});
    AArgs.Add({"jsonl", "Report in JSON lines, one object per module (as --format jsonl)."});
    AArgs.Add({"resume", "Skip the modules that REPORT, of an earlier run, shows as done.", "REPORT"});
}

TFleetCommand::TFleetCommand(const TCliArgs& AArgs, const QStringList& ACsvHeader, int AiDefaultJobs)
    : FsReportFile(AArgs.Value(QStringLiteral("report")))
    , FCsvHeader(ACsvHeader)
    , FRecording(AArgs)
{
    // Both options set the format, so the pair is refused rather than one silently winning.
    if (AArgs.IsSet(QStringLiteral("jsonl")) && AArgs.IsSet(QStringLiteral("format")))
        throw ECliError(ecUsage, QStringLiteral("--jsonl and --format cannot be given together"));
    FFormat = ReportFormatFor(AArgs.IsSet(QStringLiteral("jsonl")) ? QStringLiteral("jsonl")
                                                                   : AArgs.Value(QStringLiteral("format")),
                              FsReportFile);
    FiJobs = AArgs.Number(QStringLiteral("jobs"), 1, MaxJobs, AiDefaultJobs);
    // The live line is rewritten in place, so it needs a terminal, and the log lines of --verbose
    // on the same stream would break into it.
    FbLive = ErrIsTerminal() && !AArgs.Verbose();
    if (AArgs.IsSet(QStringLiteral("resume")))
        FResume = LoadResumeReport(AArgs.Value(QStringLiteral("resume")));
}

bool TFleetCommand::DoneBefore(const QString& AsKey) const
{
    // Without --resume no unit counts as done.
    return FResume && FResume->PassedKeys.contains(AsKey);
}

void TFleetCommand::Step(int AiUnit, const QString& AsLink, const QString& AsStep)
{
    // The pointer is set only while Run has its progress object; a step told outside that time is
    // dropped.
    if (FProgress)
        FProgress->Step(AiUnit, AsLink, AsStep);
}

int TFleetCommand::Run(const QList<int>& AUnits, int AiJobs, const TFleetRunner::TMakeUnit& AMake,
                       const QList<TFleetOutcome>& AUnstarted, int AiSkipped)
{
    TReportWriter report(FFormat, FsReportFile, FCsvHeader);
    if (FResume) {
        const int carried = report.Carry(FResume->Passed);
        PrintErr(QStringLiteral("%1 module(s) done before, skipped").arg(AiSkipped));
        // If Carry takes none of 10 earlier rows, 0 is less than 10 and the user is told that they
        // are left out.
        if (carried < FResume->Passed.CsvRows.size() + FResume->Passed.JsonRows.size())
            PrintErr(QStringLiteral("the rows of the modules done before are not repeated in this report "
                                    "(the earlier report has another format)"));
    }
    TFleetRunner runner(AiJobs);
    // Units that could not start count towards the total, skipped ones do not: 5 to run and 2
    // unstarted give 7.
    TFleetProgress progress(int(AUnits.size() + AUnstarted.size()), FbLive);
    FProgress = &progress;
    runner.SetOnStarted([&progress](int AiUnit) { progress.Started(AiUnit); });
    runner.SetOnFinished([&](const TFleetOutcome& AOutcome) {
        report.Add(AOutcome);
        FRecording.Keep(AOutcome.Record);
        progress.Finished(AOutcome);
    });
    int quitSignal = 0;
    // Declared after the runner and the signal's variable, which its handler refers to, so that it
    // goes first.
    TQuitScope quitScope([&](int ASignal) {
        quitSignal = ASignal;
        runner.Stop(ASignal);
    });
    for (const TFleetOutcome& outcome : AUnstarted) {
        // Finished lowers the count in flight, so Started has to come first even for a unit that
        // never ran.
        progress.Started(outcome.iUnit);
        report.Add(outcome);
        FRecording.Keep(outcome.Record);
        progress.Finished(outcome);
    }
    const QList<TFleetOutcome> ran = runner.Run(AUnits, AMake);
    FProgress = nullptr;
    const QList<TFleetOutcome> outcomes = AUnstarted + ran;
    report.Finish();
    progress.Close(outcomes);

    const auto ok =
        std::count_if(outcomes.begin(), outcomes.end(), [](const TFleetOutcome& o) { return o.bPassed; });
    PrintErr(QStringLiteral("%1 module(s): %2 ok, %3 failed")
                 .arg(outcomes.size())
                 .arg(ok)
                 .arg(outcomes.size() - ok));
    // A quit request outranks the results: signal 2 gives 130 even if every unit that ran has
    // passed. With 10 units given and 7 outcomes back, 3 are told as not started.
    if (quitSignal != 0) {
        PrintErr(QStringLiteral("stopped: %1 module(s) not started").arg(AUnits.size() - ran.size()));
        return 128 + quitSignal;
    }
    // With no outcomes at all, as when --resume skipped every unit, 0 equals 0 and the run counts
    // as a success.
    return ok == outcomes.size() ? ecOk : ecFailed;
}
