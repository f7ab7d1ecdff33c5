// tarvo write: gives a module new parameter values and checks that they stuck.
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

namespace {

// The values of WORD=VALUE arguments, each checked and in the module's own form.
TParamValues ValuesOfArguments(const QStringList& AArgs)
{
    TParamValues values;
    for (const QString& arg : AArgs) {
        // The first equals sign splits, so "WORD=A=B" gives the value "A=B". "WORD" has none (-1)
        // and "=5" has no word before it (0), so both are refused, while "WORD=" goes on with an
        // empty value.
        const qsizetype equals = arg.indexOf(QLatin1Char('='));
        if (equals <= 0)
            throw ECliError(ecUsage, QStringLiteral("expected WORD=VALUE, not \"%1\"").arg(arg));
        // Put in upper case before the look-up, so that "word=1 WORD=2" is caught as given twice
        // instead of the last one winning.
        const QString word = arg.left(equals).trimmed().toUpper();
        if (values.contains(word))
            throw ECliError(ecUsage, QStringLiteral("%1 is given twice").arg(word));
        const QString given = arg.mid(equals + 1).trimmed();
        QString why;
        const auto value = CheckParamValue(word, given, &why);
        // For a known word the message also quotes the value given; for an unknown word the reason
        // stands alone.
        if (!value)
            throw ECliError(ecUsage,
                            IsParamWord(word) ? QStringLiteral("%1, not \"%2\"").arg(why, given) : why);
        values[word] = *value;
    }
    return values;
}

// Uses the profile as a fleet would for its unit 0. The second step runs only if the file loaded;
// whichever fails, its problems are gathered into one message, so that the user sees them
// together.
TParamValues ValuesOfProfile(const QString& AsFileName)
{
    TParamValues raw;
    QList<TProfileError> errors;
    QStringList problems;
    TParamValues values;
    if (LoadParamProfile(AsFileName, raw, errors) && ParamValuesForUnit(raw, 0, values, problems))
        return values;
    for (const TProfileError& error : errors)
        problems << error.Text();
    throw ECliError(
        ecUsage, QStringLiteral("profile \"%1\": %2").arg(AsFileName, problems.join(QStringLiteral("; "))));
}

void PrintReport(const TUnitReport& AReport, bool AbJson)
{
    if (!AbJson) {
        for (const QString& line : WordResultLines(AReport.WordOutcomes()))
            PrintOut(TerminalSafe(line));
        return;
    }
    QJsonObject json = AReport.ToJson();
    json.remove(QStringLiteral("unit"));
    PrintOut(QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented)).trimmed());
}

} // namespace

int RunWrite(const QStringList& AArgs)
{
    TCliArgs args(QStringLiteral("write"),
                  QStringLiteral("Takes the module into config mode, reads it, writes the values that differ "
                                 "(all of them with --all), restarts it, reads it back and checks every "
                                 "written value. Prints a line per word: old value -> new value, result. "
                                 "Exits with 0 only when every written value was confirmed."),
                  QStringLiteral("[WORD=VALUE...]"));
    TOneModule::AddOptions(args);
    args.Add({"profile", "Take the values from this profile (WORD=value lines).", "FILE"});
    args.Add({"all", "Write every value given, also those the module has already."});
    args.Add({"json", "Print a JSON object instead: the result and the error (empty after success) at the "
                      "top, each word with its outcome, and the values before and after."});
    TCliRecording::AddOptions(args);
    if (!args.Parse(AArgs))
        return ecOk;
    TCliRecording recording(args);

    const bool fromProfile = args.IsSet(QStringLiteral("profile"));
    if (fromProfile == !args.Positional().isEmpty())
        throw ECliError(ecUsage, QStringLiteral("give either --profile FILE or WORD=VALUE arguments"));
    const TParamValues targets = fromProfile ? ValuesOfProfile(args.Value(QStringLiteral("profile")))
                                             : ValuesOfArguments(args.Positional());
    if (targets.isEmpty())
        throw ECliError(ecUsage, QStringLiteral("the profile gives no value"));

    const bool json = args.IsSet(QStringLiteral("json"));
    const std::unique_ptr<TOneModule> module =
        recording.Reach(args, targets, [json](const TUnitReport& AReport) { PrintReport(AReport, json); });
    TProvisionJob job(module->Session(), targets, args.IsSet(QStringLiteral("all")));
    job.SetProgress([](const QString& AsStep) { PrintErr(TerminalSafe(AsStep)); });
    const TQuitScope quit([&job](int ASignal) { job.Interrupt(ASignal); });
    Await<bool>([&](std::function<void(bool)> ADone) {
        QObject::connect(&job, &TProvisionJob::Finished, [ADone] { ADone(true); });
        job.Start();
    });
    TUnitReport& report = job.Report();
    report.sLink = module->Link();
    report.sMac = module->Mac();
    recording.Keep(report.ToRecord());
    PrintReport(report, json);
    if (report.Code != ecOk)
        throw ECliError(report.Code, report.sError);
    return ecOk;
}
