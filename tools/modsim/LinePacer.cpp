/*
 * Queues reply pieces and works out from the caller's clock how many of their bytes a serial line
 * would have carried by now. Add queues, NextDueUs tells when to call again, and Take hands out
 * what is due and moves on to the next piece. The clock must not run backwards, or bytes already
 * taken would be handed out again.
 */
#include "LinePacer.h"

#include <algorithm>
#include <cmath>

TLinePacer::TLinePacer(int AiBaud, int AiBitsPerByte)
    : FByteUs(AiBitsPerByte * 1e6 / std::max(AiBaud, 1))
{}

void TLinePacer::Add(qint64 ANowUs, const QList<TReplyPiece>& APieces)
{
    bool first = true;
    for (const TReplyPiece& piece : APieces) {
        const qint64 pauseUs = qint64(piece.pauseMs) * 1000;
        if (!piece.bytes.isEmpty())
            FItems.append({first ? ANowUs + pauseUs : -1, first ? 0 : pauseUs, piece.bytes});
        first = false;
    }
}

qint64 TLinePacer::StartOfHead() const
{
    if (FHeadStartUs >= 0)
        return FHeadStartUs;
    const TItem& head = FItems.first();
    if (head.notBeforeUs >= 0)
        return std::max(head.notBeforeUs, FLineFreeUs);
    return FLineFreeUs + head.pauseUs;
}

QByteArray TLinePacer::Take(qint64 ANowUs)
{
    QByteArray out;
    while (!FItems.isEmpty()) {
        const qint64 start = StartOfHead();
        if (ANowUs < start)
            break;
        FHeadStartUs = start;
        const TItem& head = FItems.first();
        // At 9600 baud a 10-bit byte takes about 1041.67 us, so 2500 us after the start two bytes
        // are done. Taking the minimum before the cast keeps a long gap from overflowing int.
        const int done = int(std::min<double>(head.bytes.size(), std::floor((ANowUs - start) / FByteUs)));
        out += head.bytes.mid(FHeadSent, done - FHeadSent);
        FHeadSent = done;
        if (done < head.bytes.size())
            break;
        // Counted from the planned start, not from ANowUs, so a late call does not push back the
        // pieces behind.
        FLineFreeUs = start + qint64(std::ceil(head.bytes.size() * FByteUs));
        FItems.removeFirst();
        FHeadStartUs = -1;
        FHeadSent = 0;
    }
    return out;
}

qint64 TLinePacer::NextDueUs() const
{
    if (FItems.isEmpty())
        return -1;
    const qint64 start = StartOfHead();
    return start + qint64(std::ceil((FHeadSent + 1) * FByteUs));
}

qint64 TLinePacer::EndOfQueuedUs(qint64 ANowUs, const QList<TReplyPiece>& APieces) const
{
    double end = double(ANowUs);
    for (const TReplyPiece& piece : APieces)
        end += piece.pauseMs * 1000.0 + piece.bytes.size() * FByteUs;
    return qint64(std::ceil(end));
}
