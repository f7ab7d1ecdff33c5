#pragma once

#include <QString>
#include <QStringList>

// Puts the pieces of a module's replies together. A module may pause inside a reply longer than the
// gap that ends a serial chunk, or send two replies in one datagram; a reply is whole once its final
// line has come: a line ending in "OK" (the bare "OK", or "+WORD:valueOK" on one line) or an error
// line "ERR...". Text before the final line (an echo, "+WORD:value") belongs to the same reply.
class TReplyGatherer
{
public:
    // More unfinished text than this is no reply that is still coming; it is dropped.
    static constexpr int MaxPendingChars = 4096;

    // Adds a piece; answers the replies it completes, oldest first, each with its line ends.
    QStringList Add(const QString& AsPiece);
    // What has come of a reply whose final line has not.
    const QString& Pending() const { return FsPending; }
    QString TakePending();
    void Clear() { FsPending.clear(); }

private:
    static bool IsFinalLine(const QString& AsLine, bool AbTerminated);

    QString FsPending;
};
