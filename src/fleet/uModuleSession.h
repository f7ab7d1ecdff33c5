#pragma once

#include "uHandshakeDialogue.h"
#include "uOrder.h"
#include "uReplyGatherer.h"
#include "uTrxClock.h"
#include "uTrxParams.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class TDevice;
class TDeviceEvents;
class TTrx;
class TUartTrx;

// The dialogue with one module: config mode, queued queries and sets, the restart, and free text
// with its reply. Orders go through the device's send queue, so the transport's re-sends and
// time-outs apply as in the window. One operation at a time. Each reports once through its callback,
// always from the event loop and never from inside the transport's own handling, so a callback may
// start the next operation or end the session. Its waits run on the transport's clock.
class TModuleSession : public QObject
{
    Q_OBJECT
public:
    struct TAnswer
    {
        QString sWord;
        // osSuccess (sValue: the value a query read), osFailure (sValue: what the module answered),
        // osRequestTimedOut, or osUnExecuted when the module had stopped answering before its turn.
        TOrderStatus Status = osUnExecuted;
        QString sValue;
    };
    using TAnswers = QList<TAnswer>;
    using TAnswersDone = std::function<void(const TAnswers& AAnswers)>;
    using TDone = std::function<void(bool AbOk)>;
    using THandshakeDone = std::function<void(THandshakeEnd AEnd)>;
    // AbComplete: the reply ended in its final line; otherwise AsReply is what came within the wait.
    using TReplyDone = std::function<void(const QString& AsReply, bool AbComplete)>;
    using TWordValues = QList<QPair<QString, QString>>;

    // How long a restarted module has to come back into config mode.
    static constexpr int ReturnWithinMs = 3 * 4000;

    // A module on a serial line: AEvents must be the events of ASerial.
    TModuleSession(TUartTrx& ASerial, const TrOpenCom& ALine, TDeviceEvents& AEvents,
                   QObject* AParent = nullptr);
    // A network module, one of ATrx's devices.
    TModuleSession(TTrx& ATrx, TDevice& ADev, TDeviceEvents& AEvents, QObject* AParent = nullptr);
    ~TModuleSession() override;

    // Readies the module for AT text: the "+++" / "a" / "+OK" handshake, tried up to AiAttempts
    // times; a network module may instead show that it takes AT text directly. A try ends early
    // only when the module is heard to answer it.
    void EnterConfig(int AiAttempts, THandshakeDone ADone);
    // The handshake again and again while a restarted module boots, each try as long as the module
    // has been seen to need, until ReturnWithinMs have passed.
    void ReturnAfterRestart(TDone ADone);
    // After a failed handshake: tries the handshake briefly at each other speed a module takes and
    // answers the one it answered at (the module is taken out of config mode again and the line
    // goes back to its own speed), or 0. A network module answers 0 at once.
    void FindBaud(std::function<void(quint32 ABaud)> ADone);
    // Takes the module back out of config mode with an answered "AT+ENTM", at the speed it is at;
    // true once it answered, or when it was not taken into config mode (nothing is sent then).
    // False when it may be left in config mode; ConfigLeftWhy() says why.
    void LeaveConfig(TDone ADone);
    // Whether the module may be in config mode because of this session: from the moment its "a" of
    // the handshake went out until "AT+ENTM" was answered or "AT+Z" was, and while an "AT+Z" never
    // answered is not followed by the module's answer to a handshake.
    bool MayBeInConfig() const
    {
        return FConfig == TConfig::In || FConfig == TConfig::Unsure || FConfig == TConfig::Unseen;
    }
    QString ConfigLeftWhy() const { return FsConfigLeftWhy; }
    // Answers in the order of the words. A refused word does not stop the others; a time-out does.
    void Query(const QStringList& AWords, TAnswersDone ADone);
    void Set(const TWordValues& AValues, TAnswersDone ADone);
    // "AT+Z": the module applies what was set and restarts. Answers the restart's outcome: osSuccess,
    // osFailure (sValue: the module's refusal; it stays in config mode, nothing applied), or neither
    // when its answer never came.
    void Restart(std::function<void(const TAnswer& AAnswer)> ADone);
    // Sends the text as it is and collects its reply: up to its final line (OK or ERR; "a" for
    // "+++", "+OK" for "a"), or what came within the wait: AiWaitMs, or longer for a module seen to
    // answer slowly. A query's answer names its word, so a late answer to an earlier query is not
    // taken for this one's.
    void SendText(const QString& AsText, int AiWaitMs, TReplyDone ADone);
    // Collects a reply as SendText does, without sending anything: the answer still owed to a text
    // whose wait passed.
    void CollectReply(int AiWaitMs, TReplyDone ADone);
    // The wait for a reply to free text: AiWaitMs, or what this module has been seen to need.
    int ReplyWaitMs(int AiWaitMs) const;
    // Stops the operation under way: the queue is emptied, nothing more of it is sent, and its
    // callback is never called. Answers the answers of a query or set so far; an order that was
    // sent and not yet answered has status osWaitResult.
    TAnswers Cancel();
    // Why the module cannot be reached any more ("serial port ... lost"); empty while it can.
    QString LinkLoss() const { return FsLinkLoss; }
    // A serial line follows the module's own serial settings (a UART value), as after a restart
    // that changed them.
    void FollowUart(const QString& AsUart);

private:
    TModuleSession(TTrx& ATrx, TDevice& ADev, TDeviceEvents& AEvents, TUartTrx* ASerial,
                   std::optional<TrOpenCom> ALine, QObject* AParent);

    struct TBatch
    {
        QList<TOrder*> Orders;
        TAnswers Answers;
        TAnswersDone Done;
    };
    enum class TConfig
    {
        Out,    // as found: not taken into config mode by this session
        Unsure, // "a" went out, "+OK" was not seen
        In,
        Direct, // takes AT text without the handshake
        Unseen  // "AT+Z" went out and was not answered: it may not have restarted, nor heard AT+ENTM
                // as AT text if it did
    };
    void Handshake(int AiFirstWaitMs, THandshakeDone ADone);
    void HandshakeEnded(THandshakeEnd AEnd);
    void TryReturn(qint64 AiDeadlineMs, int AiTryMs, TDone ADone);
    void TryBaud(int AiRate, std::function<void(quint32 ABaud)> ADone);
    void RunBatch(TBatch ABatch);
    void Enqueue(int AiFrom);
    void WatchBatch();
    void Judged(TOrder* AOrder, const QString& AsValue);
    void BatchTimedOut();
    // The restart ended without the module's answer: where that leaves config mode.
    void RestartUnanswered();
    void FinishBatch();
    void TextArrived(const QString& AsText);
    QString HeardSoFar();
    void ReplyDone(const QString& AsReply, bool AbComplete);
    void LinkLost();
    void Later(std::function<void()> AJob);

    TTrx& FTrx;
    TDevice& FDev;
    TDeviceEvents& FEvents;
    TUartTrx* FSerial;
    std::optional<TrOpenCom> FLine;
    THandshakeDialogue* FHandshake;
    THandshakeDone FHandshakeDone;
    TConfig FConfig = TConfig::Out;
    QString FsConfigLeftWhy;
    TManagerOrder* FRestartOrder = nullptr;
    QHash<QString, TQueryOrder*> FQueries;
    std::optional<TBatch> FBatch;
    QString FsLinkLoss;
    // Raised by Cancel: callbacks handed on before it are dropped.
    int FiGeneration = 0;
    ITrxClock& FClock;
    std::unique_ptr<ITrxTimer> FBatchWatchdog;
    std::unique_ptr<ITrxTimer> FReplyTimer;
    TReplyGatherer FReply;
    QString FsReplyWord;
    QString FsReplySent;
    QString FsHeard;           // what came in answer to "+++" or "a" sent as free text
    qint64 FiReplySentMs = -1; // when the text went out; -1 once its answer's time was taken
    TReplyDone FReplyDone;
};
