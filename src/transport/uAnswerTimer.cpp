#include "uAnswerTimer.h"

#include <algorithm>
#include <cmath>

void TAnswerTimer::AddSample(qint64 AiAnswerMs)
{
    FiBackOffs = 0;
    const double sample = double(std::max<qint64>(AiAnswerMs, 0));
    if (!FbHasSample) {
        FSmoothed = sample;
        FSpread = sample / 2;
        FbHasSample = true;
        return;
    }
    FSpread = 0.75 * FSpread + 0.25 * std::abs(FSmoothed - sample);
    FSmoothed = 0.875 * FSmoothed + 0.125 * sample;
}

qint64 TAnswerTimer::ResendAfterMs(qint64 AiFloorMs) const
{
    // A quarter interval of margin stands for the clock granularity term: a device that answers
    // steadily just under the interval is not sent its order twice.
    double wait = FbHasSample ? FSmoothed + std::max(double(AiFloorMs) / 4, 4 * FSpread) : 0;
    wait = std::max(wait, double(AiFloorMs));
    const double ceiling = double(AiFloorMs) * MaxIntervals;
    for (int i = 0; i < FiBackOffs && wait < ceiling; ++i)
        wait *= 2;
    return std::clamp(qint64(std::ceil(wait)), AiFloorMs, AiFloorMs * MaxIntervals);
}
