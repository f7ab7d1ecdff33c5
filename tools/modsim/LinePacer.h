#pragma once

#include "AtResponder.h"

#include <QByteArray>
#include <QList>

// Lets bytes out at the pace of a serial line of a given baud rate and frame (10 bits per byte for
// 8N1: start bit, 8 data bits, stop bit; 11 with a parity bit), honouring the pauses of reply pieces. Pure
// arithmetic on a clock the caller passes in, in microseconds; nothing here sleeps or writes.
class TLinePacer
{
public:
    explicit TLinePacer(int AiBaud, int AiBitsPerByte = 10);

    // The first piece waits its pause counted from ANowUs; each further piece waits its pause after
    // the end of the one before. Pieces queued earlier go out first.
    void Add(qint64 ANowUs, const QList<TReplyPiece>& APieces);
    // The bytes whose last bit has left the line by ANowUs and were not taken before.
    QByteArray Take(qint64 ANowUs);
    // When the last byte of APieces would have left the line, queued at ANowUs on an idle line.
    qint64 EndOfQueuedUs(qint64 ANowUs, const QList<TReplyPiece>& APieces) const;
    // When the next byte will have left the line; -1 when nothing is queued.
    qint64 NextDueUs() const;
    bool IsIdle() const { return FItems.isEmpty(); }

private:
    struct TItem
    {
        qint64 notBeforeUs; // -1: follows the previous item after pauseUs
        qint64 pauseUs;
        QByteArray bytes;
    };
    qint64 StartOfHead() const;

    double FByteUs;
    QList<TItem> FItems;
    qint64 FHeadStartUs = -1; // fixed once the head item has begun
    int FHeadSent = 0;
    qint64 FLineFreeUs = 0;
};
