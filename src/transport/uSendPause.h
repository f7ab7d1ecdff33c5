#pragma once

#include "uTrxClock.h"

#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

class QObject;

// The pause a line needs after a send, kept by a timer instead of a wait inside the send: what a
// caller does after the send (its next order, the end of its turn) runs once the pause has passed,
// while answers and clicks are taken from the event loop meanwhile. Pauses that overlap end with
// the later one.
class TSendPause
{
public:
    // What follows an ended pause runs from the event loop through ARun, which keeps a step's
    // exception from unwinding through it.
    using TRunner = std::function<void(const std::function<void()>& AStep)>;

    TSendPause(ITrxClock& AClock, QObject& AOwner, TRunner ARun);

    // Pauses what follows for AiMs from now, or longer when a pause already lasts longer.
    void Start(qint64 AiMs);
    bool Running() const;
    // Runs ANext once the pause has passed, in the order given; at once when no pause runs.
    void Then(std::function<void()> ANext);

private:
    void Ended();

    ITrxClock& FClock;
    TRunner FRun;
    std::unique_ptr<ITrxTimer> FTimer;
    qint64 FiEndsMs = 0;
    std::vector<std::function<void()>> FWaiting;
};
