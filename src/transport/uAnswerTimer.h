#pragma once

#include <QtGlobal>
#include <algorithm>

// How long a device takes to answer, and so how long to wait before an order is sent again: a
// smoothed answer time and its spread, as TCP's retransmission timer keeps them (RFC 6298), never
// below the queue's interval. A device that answers within the interval keeps the interval.
// Each wait that passes unanswered doubles the next one, until an answer to an order sent only
// once gives a new sample (Karn's rule: an answer to a re-sent order cannot be timed).
class TAnswerTimer
{
public:
    // Waits never grow beyond this many intervals, however slow one answer was.
    static constexpr int MaxIntervals = 10;

    void AddSample(qint64 AiAnswerMs);
    void BackOff() { FiBackOffs = std::min(FiBackOffs + 1, MaxIntervals); }
    qint64 SmoothedMs() const { return qint64(FSmoothed); }
    // The wait before a re-send; AiFloorMs when nothing was measured yet and nothing went unanswered.
    qint64 ResendAfterMs(qint64 AiFloorMs) const;

private:
    bool FbHasSample = false;
    double FSmoothed = 0;
    double FSpread = 0;
    int FiBackOffs = 0;
};
