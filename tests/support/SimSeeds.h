#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

// Seeds per run of a simulation: fewer under a sanitizer, which runs each many times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool SimUnderSanitizer = true;
#else
inline constexpr bool SimUnderSanitizer = false;
#endif

// What a run over the seeds found.
struct TSeedsOutcome
{
    QStringList Broken; // "seed n: why (replay: TARVO_SIM_SEED=n)"
    quint64 Seeds = 0;
    // "k of n seeds broke a rule".
    QString Summary() const;
};

// Runs ARun over this run's seeds: TARVO_SIM_SEED=n alone, traced; else seeds 1 to
// TARVO_SIM_SEEDS, or to ADefaultSeeds without it. ARun answers the first rule its seed broke, or
// empty. The first ten failures are printed.
TSeedsOutcome RunSeeds(int ADefaultSeeds, const std::function<QString(quint64 ASeed, bool ATrace)>& ARun);

// Prints how often each outcome came up over the seeds, one "outcome: count" line each.
void PrintTally(const QMap<QString, int>& ATally);
