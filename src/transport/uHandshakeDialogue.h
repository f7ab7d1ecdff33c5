#pragma once

#include "uTrxClock.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// How readying a module for AT text ended.
enum class THandshakeEnd
{
    Entered,  // the module answered "+OK": it is in config mode
    DirectAt, // the module answered "+++" as an AT command it does not know: it takes AT text as it is
    NoAnswer, // nothing came in answer to "+++"
    Garbled,  // text came in answer to "+++", but no "a" in it
    NoConfirm // "a" came and "a" went out, but no "+OK": the module may be in config mode
};

// Whether a module so readied takes AT text.
inline bool TakesAtText(THandshakeEnd AEnd)
{
    return AEnd == THandshakeEnd::Entered || AEnd == THandshakeEnd::DirectAt;
}

// The one rule for readying a module for AT text, for the window, tarvo and the fleet alike: "+++",
// the module's "a", "a", the module's "+OK". A module on the network may instead sit on a port that
// takes AT text directly; such a port answers "+++" like any command it does not know, and that
// answer shows that no handshake is needed.
//
// The answers are read as a dialogue, not as chunks: each is recognised whole, in pieces, or after
// leftovers of earlier answers that arrive with it. Each step has its own wait, counted from the
// previous answer, so a slow module gets through as a quick one does. "a" is sent once, and only in
// answer to the module's "a" of this handshake; nothing is ever sent again blindly.
class THandshakeDialogue : public QObject
{
    Q_OBJECT
public:
    using TSend = std::function<void(const QString& AsText)>;
    using TDone = std::function<void(THandshakeEnd AEnd)>;

    // AbDirectAtCounts: a module on the network, whose AT reply to "+++" shows it needs no handshake.
    // The steps' waits run on AClock.
    THandshakeDialogue(TSend ASend, bool AbDirectAtCounts, ITrxClock& AClock, QObject* AParent = nullptr);
    ~THandshakeDialogue() override;

    // Sends "+++" and reports once through ADone, from inside Feed or from its timer. The module has
    // AiFirstWaitMs for its "a" (short while a restarting module is tried again and again) and
    // AiNextWaitMs for its "+OK" once it has shown it hears. A handshake still running is stopped
    // first, without a report.
    void Start(int AiFirstWaitMs, int AiNextWaitMs, TDone ADone);
    // Text the module sent, in the pieces it came in. True when it finished a "+OK" that came after
    // its handshake had ended without one (NoConfirm): the module is in config mode after all, and
    // the text was no answer to anything sent since.
    bool Feed(const QString& AsText);
    // Stops without a report; nothing more is sent.
    void Stop();
    // Ends the running step now, as if its wait had passed (the line is gone).
    void GiveUp();
    bool Running() const { return FStep == TStep::AwaitA || FStep == TStep::AwaitOk; }
    // Whether this handshake's "a" went out: from then on the module may be in config mode.
    bool SentA() const { return FbSentA; }
    // How long the module took for the answer that ended the last step; -1 before any answer.
    qint64 LastAnswerMs() const { return FiLastAnswerMs; }

    // Whether the text that came since "+++" holds its answer "a": a line of its own, perhaps after
    // the tail of an earlier answer, perhaps still without a line end.
    static bool HoldsEscapeAnswer(const QString& AsSinceEscape);
    // Whether the text that came since "a" holds "+OK".
    static bool HoldsEntryAnswer(const QString& AsSinceA);
    // Whether a whole reply is the handshake's "+OK" (perhaps after its "a"), late or doubled: it
    // answers no AT text.
    static bool IsEntryReply(const QString& AsReply);
    // Whether the text that came since "+++" is a whole AT refusal (a final "ERR" line), the answer of
    // a port that takes AT text to a command it does not know. A late "OK" (the tail of an earlier
    // "+OK", say) proves nothing.
    static bool HoldsAtRefusal(const QString& AsSinceEscape);

private:
    enum class TStep
    {
        Idle,
        AwaitA,
        AwaitOk,
        LateOk // ended without "+OK", which may still come
    };
    void StepTimedOut();
    void End(THandshakeEnd AEnd);

    TSend FSend;
    bool FbDirectAtCounts;
    TDone FDone;
    TStep FStep = TStep::Idle;
    QString FsHeard;
    bool FbSentA = false;
    int FiNextWaitMs = 0;
    qint64 FiLastAnswerMs = -1;
    ITrxClock& FClock;
    qint64 FiStepStartedMs = 0;
    std::unique_ptr<ITrxTimer> FStepTimer;
};
