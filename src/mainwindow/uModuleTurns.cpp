/*
 * Runs the commands for a device one after another, with later ones waiting in arrival order on
 * that device's line. A turn begins in Start and ends when the command calls the function it was
 * given; EndTurn then posts RunNext for the one waiting. A command can also leave its ending to
 * EndAtAnswer, which waits for an answer text or a timeout, or to EndAtEmptyQueue, which has the
 * device's order queue polled. Lines are keyed by device pointers, so Take, RunNext and the queue
 * watch check a pointer against the transport's device list before they go on with it.
 */
#include "uModuleTurns.h"

#include "uDevice.h"
#include "uHandshakeDialogue.h"
#include "uTRX.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int QueueWatchMs = 100;

} // namespace

TModuleTurns::TModuleTurns(TTrx& ATrx, QObject* AParent)
    : QObject(AParent)
    , FTrx(ATrx)
    , FClock(ATrx.Clock())
    , FQueueWatch(FClock.CreateTimer(*this, QStringLiteral("queueWatch"), [this] {
        // Looked at again and again while a turn waits for its queue.
        FQueueWatch->Start(QueueWatchMs);
        // Comes after the restart, since CheckQueues stops the watch when no line waits any more;
        // a restart after it would undo that.
        CheckQueues();
    }))
{}

TModuleTurns::~TModuleTurns() = default;

void TModuleTurns::ForgetGone()
{
    for (auto line = FLines.begin(); line != FLines.end();) {
        if (FTrx.Devices().Holds(line.key())) {
            ++line;
            continue;
        }
        line = FLines.erase(line);
    }
}

bool TModuleTurns::Take(TDevice* ADev, TCommand ACommand)
{
    ForgetGone();
    if (FbClosed || !FTrx.Devices().Holds(ADev))
        return false;
    TLine& line = FLines[ADev];
    if (line.bRunning) {
        line.Waiting.push_back(std::move(ACommand));
        return true;
    }
    Start(ADev, line, std::move(ACommand));
    return false;
}

bool TModuleTurns::Busy(const TDevice* ADev) const
{
    const auto found = FLines.constFind(ADev);
    return found != FLines.constEnd() && found->bRunning;
}

void TModuleTurns::Close()
{
    FbClosed = true;
    for (TLine& line : FLines)
        line.Waiting.clear();
}

bool TModuleTurns::WhenIdle(TDevice* ADev, TDone AOnIdle)
{
    if (!Busy(ADev))
        return false;
    FLines[ADev].OnIdle = std::move(AOnIdle);
    return true;
}

void TModuleTurns::Start(TDevice* ADev, TLine& ALine, TCommand ACommand)
{
    ALine.bRunning = true;
    // The number ties the end function to its command: once the next has started and iTurn is 4, a
    // late call from turn 3 is ignored.
    const quint64 turn = ++ALine.iTurn;
    ACommand([this, ADev, turn] { EndTurn(ADev, turn); });
}

void TModuleTurns::EndTurn(TDevice* ADev, quint64 AiTurn)
{
    const auto found = FLines.find(ADev);
    if (found == FLines.end() || found->iTurn != AiTurn || !found->bRunning)
        return;
    found->bRunning = false;
    // The next command starts from the event loop, not inside the handler that ended this one.
    if (!found->Waiting.empty()) {
        // Still counted as running until the posted RunNext, so a command taken in between queues
        // up behind the waiting ones instead of overtaking them.
        found->bRunning = true;
        FClock.Post(*this, [this, ADev] { RunNext(ADev); });
    } else if (const TDone idle = std::exchange(found->OnIdle, {})) {
        FClock.Post(*this, idle);
    }
}

void TModuleTurns::RunNext(TDevice* ADev)
{
    const auto found = FLines.find(ADev);
    if (found == FLines.end())
        return;
    // Between the posting and this call the device may have gone or Close may have emptied the
    // line; either way the line becomes idle here.
    if (!FTrx.Devices().Holds(ADev) || found->Waiting.empty()) {
        found->bRunning = false;
        found->Waiting.clear();
        if (const TDone idle = std::exchange(found->OnIdle, {}))
            idle();
        return;
    }
    TCommand command = std::move(found->Waiting.front());
    found->Waiting.pop_front();
    Start(ADev, *found, std::move(command));
}

void TModuleTurns::EndAtAnswer(TDevice* ADev, const QString& AsSent, TAnswerEnd AEndTurn)
{
    const qint64 wait = FTrx.OrderTimeOutMs(*ADev);
    TLine& line = FLines[ADev];
    line.AnswerEnds = std::move(AEndTurn);
    line.sAnswerTo = AsSent;
    line.Answer.Clear();
    if (!line.AnswerWait)
        line.AnswerWait = FClock.CreateTimer(*this, QStringLiteral("answerWait"), [this, ADev] {
            const auto found = FLines.find(ADev);
            if (found != FLines.end() && found->AnswerEnds && FTrx.Devices().Holds(ADev))
                FTrx.TextAnswerOwed(*ADev, found->sAnswerTo);
            // An empty answer stands for none in time.
            AnswerCame(ADev, QString());
        });
    line.AnswerWait->Start(wait);
}

void TModuleTurns::TextArrived(TDevice* ADev, const QString& AsText)
{
    const auto found = FLines.find(ADev);
    if (found == FLines.end() || !found->AnswerEnds)
        return;
    // One arrival can yield several answers; the first that is not the handshake's ends the wait,
    // and the rest are dropped.
    for (const QString& answer : found->Answer.Add(AsText)) {
        // The handshake's answer, late or doubled, answers no AT text.
        if (!THandshakeDialogue::IsEntryReply(answer)) {
            AnswerCame(ADev, answer);
            return;
        }
    }
}

void TModuleTurns::HandshakeTextArrived(TDevice* ADev)
{
    const auto found = FLines.find(ADev);
    if (found != FLines.end())
        found->Answer.Clear();
}

void TModuleTurns::AnswerCame(TDevice* ADev, const QString& AsAnswer)
{
    const auto found = FLines.find(ADev);
    if (found == FLines.end())
        return;
    // The timer exists here, as both callers get this far only after EndAtAnswer has made it.
    found->AnswerWait->Stop();
    found->Answer.Clear();
    // The next command leaves no earlier than the pause after this one's send allows.
    if (TAnswerEnd ends = std::exchange(found->AnswerEnds, {}))
        FTrx.AfterSendPause([ends = std::move(ends), AsAnswer] { ends(AsAnswer); });
}

void TModuleTurns::EndAtEmptyQueue(TDevice* ADev, TDone AEndTurn)
{
    FLines[ADev].QueueEnds = std::move(AEndTurn);
    if (!FQueueWatch->IsActive())
        FQueueWatch->Start(QueueWatchMs);
    // Looks at once, so a queue that is already empty ends the turn within this call.
    CheckQueues();
}

void TModuleTurns::CheckQueues()
{
    // The turns end after the look, so that what they start cannot change the lines looked at.
    std::vector<TDone> ended;
    for (auto line = FLines.begin(); line != FLines.end(); ++line) {
        if (!line->QueueEnds)
            continue;
        // The key is the device the line was made for; it is looked at only while the list holds it.
        auto* device = const_cast<TDevice*>(line.key());
        // A device that has gone counts as finished, as its queue can no longer be looked at.
        if (!FTrx.Devices().Holds(device) || device->Queue().empty())
            ended.push_back(std::exchange(line->QueueEnds, {}));
    }
    const bool waiting =
        std::any_of(FLines.cbegin(), FLines.cend(), [](const TLine& ALine) { return bool(ALine.QueueEnds); });
    if (!waiting)
        FQueueWatch->Stop();
    // Comes after the Stop, because an end function may lead to EndAtEmptyQueue, whose restart of
    // the watch would otherwise be undone.
    for (const TDone& ends : ended)
        ends();
}
