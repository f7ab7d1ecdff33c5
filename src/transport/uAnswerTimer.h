#pragma once

#include <QtGlobal>

// How long a device takes to answer, and so how long to wait before an order is sent again: a
// smoothed answer time and its spread, as TCP's retransmission timer keeps them (RFC 6298), never
// below the queue's interval. A device that answers within the interval keeps the interval.
class TAnswerTimer
{
public:
    // Waits never grow beyond this many intervals, however slow one answer was.
    static constexpr int MaxIntervals = 10;

    void AddSample(qint64 AiAnswerMs);
    qint64 SmoothedMs() const { return qint64(FSmoothed); }
    // The wait before a re-send; AiFloorMs when nothing was measured yet.
    qint64 ResendAfterMs(qint64 AiFloorMs) const;

private:
    bool FbHasSample = false;
    double FSmoothed = 0;
    double FSpread = 0;
};
