/*
 * Calls a simulation once per seed, collects a line for each seed that returned a reason, and
 * prints the first ten. Environment variables choose the seeds, so a failure can be replayed
 * without a rebuild.
 */
#include "SimSeeds.h"

#include <QDebug>

QString TSeedsOutcome::Summary() const
{
    return QStringLiteral("%1 of %2 seeds broke a rule").arg(Broken.size()).arg(Seeds);
}

TSeedsOutcome RunSeeds(int ADefaultSeeds, const std::function<QString(quint64 ASeed, bool ATrace)>& ARun)
{
    bool single = false;
    // An unset or non-numeric variable leaves single false, and the range is run instead.
    const quint64 only = qEnvironmentVariable("TARVO_SIM_SEED").toULongLong(&single);
    bool counted = false;
    int seeds = qEnvironmentVariableIntValue("TARVO_SIM_SEEDS", &counted);
    if (!counted)
        seeds = ADefaultSeeds;
    // With a default of 200 and no variables set this runs 1 to 200; TARVO_SIM_SEED=42 runs 42 to
    // 42. A count of 0 runs nothing.
    const quint64 first = single ? only : 1;
    const quint64 last = single ? only : quint64(seeds);
    TSeedsOutcome outcome;
    for (quint64 seed = first; seed <= last; ++seed) {
        const QString why = ARun(seed, single);
        if (!why.isEmpty())
            outcome.Broken << QStringLiteral("seed %1: %2 (replay: TARVO_SIM_SEED=%1)").arg(seed).arg(why);
    }
    outcome.Seeds = last >= first ? last - first + 1 : 0;
    for (const QString& line : outcome.Broken.mid(0, 10))
        qWarning().noquote() << line;
    return outcome;
}

void PrintTally(const QMap<QString, int>& ATally)
{
    for (auto count = ATally.cbegin(); count != ATally.cend(); ++count)
        qInfo().noquote() << QStringLiteral("%1: %2").arg(count.key()).arg(count.value());
}
