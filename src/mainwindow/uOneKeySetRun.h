#pragma once

#include <QStringList>
#include <optional>

// Follows the set orders of one one-key set to the end. The transport drops what is left of the
// queue when a set fails (and the window drops it when it must stop a set), so the module is then
// neither fully written nor restarted: the run tells which words were written and which were not,
// for the log.
class TOneKeySetRun
{
public:
    struct TStop
    {
        QStringList Written;
        QStringList NotWritten; // the failed word first, then those never sent

        // The log line that tells the stop.
        QString Text() const;
    };

    // A new run over the set words in the order they are queued (the restart is not among them).
    void Start(const QStringList& AWords);
    // Takes a set order's outcome. Answers the stop once a word of the run failed; the run is over
    // then, as it is when every word is written.
    std::optional<TStop> Outcome(const QString& AWord, bool AbSucceeded);
    // Ends the run where it stands: the words without an outcome are not written.
    TStop Stop();
    bool Awaits(const QString& AWord) const { return pending.contains(AWord); }

private:
    QStringList written;
    QStringList pending;
};
