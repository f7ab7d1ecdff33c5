#include "uSendPause.h"

#include <QString>
#include <algorithm>
#include <utility>

TSendPause::TSendPause(ITrxClock& AClock, QObject& AOwner, TRunner ARun)
    : FClock(AClock)
    , FRun(std::move(ARun))
    , FTimer(AClock.CreateTimer(AOwner, QStringLiteral("tmrSendPause"), [this] { Ended(); }))
{}

void TSendPause::Start(qint64 AiMs)
{
    if (AiMs <= 0)
        return;
    const qint64 now = FClock.NowMs();
    FiEndsMs = std::max(FiEndsMs, now + AiMs);
    FTimer->Start(FiEndsMs - now);
}

bool TSendPause::Running() const
{
    return FTimer->IsActive();
}

void TSendPause::Then(std::function<void()> ANext)
{
    if (!ANext)
        return;
    if (!Running()) {
        ANext();
        return;
    }
    FWaiting.push_back(std::move(ANext));
}

void TSendPause::Ended()
{
    // A step may send and so start the next pause: the steps that came after it wait for that one.
    while (!FWaiting.empty() && !Running()) {
        const std::function<void()> next = std::move(FWaiting.front());
        FWaiting.erase(FWaiting.begin());
        FRun(next);
    }
}
