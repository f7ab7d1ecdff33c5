#include "uFleetProgress.h"

#include "uConsole.h"
#include "uTerminalText.h"

#include <algorithm>

namespace {

constexpr int TickMs = 1000;
// The status line shows this many units' steps, each cut to this length, so that it fits a terminal.
constexpr int ShownSteps = 8;
constexpr int StepWidth = 24;

QString Cut(const QString& AsText, int AiWidth)
{
    return AsText.size() <= AiWidth ? AsText : AsText.left(AiWidth - 3) + QStringLiteral("...");
}

QString UnitLine(const TFleetOutcome& AOutcome)
{
    const QString head =
        QStringLiteral("[%1 %2] %3").arg(AOutcome.iUnit).arg(AOutcome.sLink, AOutcome.sResult);
    return AOutcome.sError.isEmpty() ? head : head + QStringLiteral(": ") + AOutcome.sError;
}

} // namespace

TFleetProgress::TFleetProgress(int AiTotal, bool AbLive, QObject* AParent)
    : QObject(AParent)
    , FiTotal(AiTotal)
    , FbLive(AbLive)
{
    FElapsed.start();
    if (!FbLive)
        return;
    // The tick keeps the elapsed time moving while no unit starts or ends.
    connect(&FTick, &QTimer::timeout, this, &TFleetProgress::Show);
    FTick.start(TickMs);
    Show();
}

void TFleetProgress::Started(int)
{
    ++FiInFlight;
    if (FbLive)
        Show();
}

void TFleetProgress::Step(int AiUnit, const QString& AsLink, const QString& AsStep)
{
    if (!FbLive) {
        PrintErr(TerminalSafe(QStringLiteral("[%1 %2] %3").arg(AiUnit).arg(AsLink, AsStep)));
        return;
    }
    FSteps[AiUnit] = {AsLink, AsStep};
    Show();
}

void TFleetProgress::Finished(const TFleetOutcome& AOutcome)
{
    --FiInFlight;
    ++FiDone;
    FSteps.erase(AOutcome.iUnit);
    FiFailed += AOutcome.bPassed ? 0 : 1;
    if (FbLive)
        Show();
    else
        PrintErr(TerminalSafe(UnitLine(AOutcome)));
}

void TFleetProgress::Show()
{
    const double seconds = double(FElapsed.elapsed()) / 1000.0;
    QString line = QStringLiteral("%1/%2 done, %3 failed, %4 in flight, %5 s, %6 units/s")
                       .arg(FiDone)
                       .arg(FiTotal)
                       .arg(FiFailed)
                       .arg(FiInFlight)
                       .arg(seconds, 0, 'f', 1)
                       .arg(seconds > 0 ? FiDone / seconds : 0.0, 0, 'f', 1);
    int shown = 0;
    for (const auto& [unit, step] : FSteps) {
        if (++shown > ShownSteps) {
            line += QStringLiteral(" | ...");
            break;
        }
        line += QStringLiteral(" | %1 %2")
                    .arg(step.first.section(QLatin1Char('/'), -1), Cut(step.second, StepWidth));
    }
    ShowErrStatus(TerminalSafe(line));
}

void TFleetProgress::Close(QList<TFleetOutcome> AOutcomes)
{
    if (!FbLive)
        return;
    FTick.stop();
    Show();
    PrintErr(QString());
    std::sort(AOutcomes.begin(), AOutcomes.end(),
              [](const TFleetOutcome& a, const TFleetOutcome& b) { return a.iUnit < b.iUnit; });
    int keyWidth = 6;
    for (const TFleetOutcome& outcome : AOutcomes)
        keyWidth = std::max(keyWidth, int(outcome.sKey.size()));
    PrintErr(QStringLiteral("unit  %1  result").arg(QStringLiteral("module"), -keyWidth));
    for (const TFleetOutcome& outcome : AOutcomes) {
        const QString line = QStringLiteral("%1  %2  %3")
                                 .arg(outcome.iUnit, 4)
                                 .arg(outcome.sKey, -keyWidth)
                                 .arg(outcome.sResult);
        PrintErr(
            TerminalSafe(outcome.sError.isEmpty() ? line : line + QStringLiteral(": ") + outcome.sError));
    }
}
