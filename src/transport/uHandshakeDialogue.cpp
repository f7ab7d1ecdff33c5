/*
 * Carries out the "+++", "a", "+OK" exchange as a small state machine with two inputs: text passed
 * to Feed and the expiry of a single step timer. Both lead to End, which hands the outcome to the
 * callback given to Start. FsHeard collects the text of the running step and is emptied when the
 * step is answered, so an answer to "+++" is not searched again for "+OK". After a missing "+OK"
 * the object still listens in LateOk, though it no longer counts as running.
 */
#include "uHandshakeDialogue.h"

#include "uReplyGatherer.h"

#include <QRegularExpression>

THandshakeDialogue::THandshakeDialogue(TSend ASend, bool AbDirectAtCounts, ITrxClock& AClock,
                                       QObject* AParent)
    : QObject(AParent)
    , FSend(std::move(ASend))
    , FbDirectAtCounts(AbDirectAtCounts)
    , FClock(AClock)
    , FStepTimer(AClock.CreateTimer(*this, QStringLiteral("handshakeStep"), [this] { StepTimedOut(); }))
{}

THandshakeDialogue::~THandshakeDialogue() = default;

bool THandshakeDialogue::HoldsEscapeAnswer(const QString& AsSinceEscape)
{
    static const QRegularExpression lineEnds(QStringLiteral("[\r\n]+"));
    // Whole pieces are compared, so "x\r\na" matches while "data" or "+OKa" does not.
    return AsSinceEscape.split(lineEnds).contains(QLatin1String("a"));
}

bool THandshakeDialogue::HoldsEntryAnswer(const QString& AsSinceA)
{
    return AsSinceA.contains(QLatin1String("+OK"));
}

bool THandshakeDialogue::IsEntryReply(const QString& AsReply)
{
    static const QRegularExpression entry(QStringLiteral("^a*\\+OK$"));
    return entry.match(AsReply.trimmed()).hasMatch();
}

bool THandshakeDialogue::HoldsAtRefusal(const QString& AsSinceEscape)
{
    static const QRegularExpression lineEnds(QStringLiteral("[\r\n]+"));
    // A new gatherer for each call, because the caller passes everything heard in the step again;
    // a kept one would hold the earlier pieces twice.
    TReplyGatherer gatherer;
    for (const QString& reply : gatherer.Add(AsSinceEscape)) {
        const QStringList lines = reply.split(lineEnds, Qt::SkipEmptyParts);
        if (!lines.isEmpty() && lines.last().trimmed().startsWith(QLatin1String("ERR")))
            return true;
    }
    return false;
}

void THandshakeDialogue::Start(int AiFirstWaitMs, int AiNextWaitMs, TDone ADone)
{
    Stop();
    FDone = std::move(ADone);
    FiNextWaitMs = AiNextWaitMs;
    FiLastAnswerMs = -1;
    // The step and its timer are set before sending, so that an answer delivered from inside FSend
    // already finds the handshake waiting for it.
    FStep = TStep::AwaitA;
    FiStepStartedMs = FClock.NowMs();
    FStepTimer->Start(AiFirstWaitMs);
    FSend(QStringLiteral("+++"));
}

void THandshakeDialogue::Stop()
{
    FStepTimer->Stop();
    FStep = TStep::Idle;
    FsHeard.clear();
    FbSentA = false;
    FDone = {};
}

void THandshakeDialogue::GiveUp()
{
    if (Running())
        StepTimedOut();
}

bool THandshakeDialogue::Feed(const QString& AsText)
{
    if (FStep == TStep::Idle)
        return false;
    // No answer of the handshake is longer than a line; what piles up without one is no answer.
    FsHeard = (FsHeard + AsText).right(TReplyGatherer::MaxPendingChars);
    if (FStep == TStep::LateOk) {
        if (!HoldsEntryAnswer(FsHeard))
            return false;
        FStep = TStep::Idle;
        FsHeard.clear();
        return true;
    }
    if (FStep == TStep::AwaitA) {
        if (HoldsEscapeAnswer(FsHeard)) {
            FiLastAnswerMs = FClock.NowMs() - FiStepStartedMs;
            FiStepStartedMs = FClock.NowMs();
            FsHeard.clear();
            FStep = TStep::AwaitOk;
            FStepTimer->Start(FiNextWaitMs);
            FbSentA = true;
            FSend(QStringLiteral("a"));
        } else if (FbDirectAtCounts && HoldsAtRefusal(FsHeard)) {
            FiLastAnswerMs = FClock.NowMs() - FiStepStartedMs;
            End(THandshakeEnd::DirectAt);
        }
        return false;
    }
    if (HoldsEntryAnswer(FsHeard)) {
        FiLastAnswerMs = FClock.NowMs() - FiStepStartedMs;
        End(THandshakeEnd::Entered);
    }
    return false;
}

void THandshakeDialogue::StepTimedOut()
{
    if (FStep == TStep::AwaitOk)
        End(THandshakeEnd::NoConfirm);
    else if (FStep == TStep::AwaitA)
        End(FsHeard.trimmed().isEmpty() ? THandshakeEnd::NoAnswer : THandshakeEnd::Garbled);
}

void THandshakeDialogue::End(THandshakeEnd AEnd)
{
    FStepTimer->Stop();
    // What came of a "+OK" so far is kept, so that its tail is known when it comes.
    FStep = AEnd == THandshakeEnd::NoConfirm ? TStep::LateOk : TStep::Idle;
    if (FStep == TStep::Idle)
        FsHeard.clear();
    // FDone is emptied before the call, so the callback runs once and may itself call Start
    // without its new callback being wiped afterwards.
    if (auto done = std::exchange(FDone, {}))
        done(AEnd);
}
