#pragma once

#include "uOrder.h"
#include "uReplyGatherer.h"
#include "uTrxParams.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QTimer;
class TDevice;
class TDeviceEvents;
class TJobPool;
class TTrx;
class TUartTrx;

// The dialogue with one module: config mode, queued queries and sets, the restart, and free text
// with its reply. Orders go through the device's send queue, so the transport's re-sends and
// time-outs apply as in the window. One operation at a time. Each reports once through its callback,
// always from the event loop and never from inside the transport's own handling, so a callback may
// start the next operation or end the session.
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
    using TReplyDone = std::function<void(const QString& AsReply)>;
    using TWordValues = QList<QPair<QString, QString>>;

    // A reply to free text is complete once this long passes without more of it.
    static constexpr int ReplyQuietMs = 300;
    // How long a restarted module has to come back into config mode.
    static constexpr int ReturnWithinMs = 3 * 4000;

    // A module on a serial line: AEvents must be the events of ASerial.
    TModuleSession(TUartTrx& ASerial, const TrOpenCom& ALine, TDeviceEvents& AEvents,
                   QObject* AParent = nullptr);
    // A network module, one of ATrx's devices.
    TModuleSession(TTrx& ATrx, TDevice& ADev, TDeviceEvents& AEvents, QObject* AParent = nullptr);
    ~TModuleSession() override;

    // The "+++" / "a" / "+OK" handshake, tried up to AiAttempts times. A network module takes AT text
    // as it is, so there it succeeds at once.
    void EnterConfig(int AiAttempts, TDone ADone);
    // The handshake again and again while a restarted module boots, each try as long as the module
    // has been seen to need, until ReturnWithinMs have passed.
    void ReturnAfterRestart(TDone ADone);
    // After a failed handshake: tries the handshake briefly at each other speed a module takes and
    // answers the one it answered at (the module is taken out of config mode again and the line
    // goes back to its own speed), or 0. A network module answers 0 at once.
    void FindBaud(std::function<void(quint32 ABaud)> ADone);
    // "AT+ENTM" to a serial module; no answer is awaited. Nothing for a network module.
    void LeaveConfig();
    // Answers in the order of the words. A refused word does not stop the others; a time-out does.
    void Query(const QStringList& AWords, TAnswersDone ADone);
    void Set(const TWordValues& AValues, TAnswersDone ADone);
    // "AT+Z": the module applies what was set and restarts.
    void Restart(TDone ADone);
    // Sends the text as it is and collects its reply: up to its final line (OK or ERR), or what came
    // until the module fell quiet; an empty reply when nothing came within AiWaitMs. A query's
    // answer names its word, so a late answer to an earlier query is not taken for this one's.
    void SendText(const QString& AsText, int AiWaitMs, TReplyDone ADone);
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
    void Handshake(int AiAnswerMs, TDone ADone);
    void TryReturn(QDeadlineTimer ADeadline, int AiTryMs, TDone ADone);
    void TryBaud(int AiRate, std::function<void(quint32 ABaud)> ADone);
    void RunBatch(TBatch ABatch);
    void Enqueue(int AiFrom);
    void WatchBatch();
    void Judged(TOrder* AOrder, const QString& AsValue);
    void BatchTimedOut();
    void FinishBatch();
    void TextArrived(const QString& AsText);
    void ReplyDone(const QString& AsReply);
    void Later(std::function<void()> AJob);

    TTrx& FTrx;
    TDevice& FDev;
    TDeviceEvents& FEvents;
    TUartTrx* FSerial;
    std::optional<TrOpenCom> FLine;
    TJobPool* FPool;
    QHash<QString, TQueryOrder*> FQueries;
    std::optional<TBatch> FBatch;
    QString FsLinkLoss;
    // Raised by Cancel: callbacks handed on before it are dropped.
    int FiGeneration = 0;
    QTimer* FBatchWatchdog;
    QTimer* FReplyTimer;
    TReplyGatherer FReply;
    QString FsReplyWord;
    TReplyDone FReplyDone;
};
