/*
 * Moves words from pending to written as their outcomes come in, until a failure or Stop hands
 * both lists out and empties them.
 */
#include "uOneKeySetRun.h"

#include "uMainRes.h"

QString TOneKeySetRun::TStop::Text() const
{
    const auto list = [](const QStringList& AWords) {
        return AWords.isEmpty() ? QStringLiteral("-") : AWords.join(QStringLiteral(", "));
    };
    return GetResString(resOneKeySetStopped).arg(list(Written), list(NotWritten));
}

void TOneKeySetRun::Start(const QStringList& AWords)
{
    written.clear();
    pending = AWords;
}

std::optional<TOneKeySetRun::TStop> TOneKeySetRun::Outcome(const QString& AWord, bool AbSucceeded)
{
    const qsizetype at = pending.indexOf(AWord);
    if (at < 0)
        return std::nullopt;
    if (AbSucceeded) {
        written << pending.takeAt(at);
        return std::nullopt;
    }
    // With B, C and D pending and C failed, the stop lists C, B, D as not written.
    pending.move(at, 0);
    return Stop();
}

TOneKeySetRun::TStop TOneKeySetRun::Stop()
{
    TStop stop{written, pending};
    written.clear();
    pending.clear();
    return stop;
}
