#pragma once

#include "uReplyGatherer.h"
#include "uTrxClock.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <memory>

class TDevice;
class TTrx;

// The window's commands to one module, one after another. A command clicked while another runs on
// the same module (or waits for its handshake) waits its turn: it neither replaces the running one
// nor talks into its dialogue, and it gets its own outcome. A command is handed a callback that ends
// its turn once its traffic is over. Modules do not wait for each other. Its waits run on the
// transport's clock.
class TModuleTurns : public QObject
{
    Q_OBJECT
public:
    using TDone = std::function<void()>;
    using TCommand = std::function<void(const TDone& AEndTurn)>;

    explicit TModuleTurns(TTrx& ATrx, QObject* AParent = nullptr);
    ~TModuleTurns() override;

    // Runs ACommand now when the module runs nothing, else after the commands taken before it.
    // Answers true when it has to wait. Nothing is taken once Close() was called.
    bool Take(TDevice* ADev, TCommand ACommand);
    bool Busy(const TDevice* ADev) const;
    // The commands not yet started are dropped and no more are taken; running ones go on.
    void Close();
    // Runs AOnIdle once the module's running command has ended; false, and AOnIdle is dropped, when
    // it runs none.
    bool WhenIdle(TDevice* ADev, TDone AOnIdle);

    // Ways a turn ends. A text that draws one answer ends it at the module's "OK" or "ERR" line (once
    // the pause after the send has passed; the answer is handed on), or once the module has had as
    // long as an order gets without one (empty; the answer may still come, so the transport's line
    // is in doubt then); orders on the module's send queue end it once the queue is empty.
    using TAnswerEnd = std::function<void(const QString& AsAnswer)>;
    void EndAtAnswer(TDevice* ADev, const QString& AsSent, TAnswerEnd AEndTurn);
    void EndAtEmptyQueue(TDevice* ADev, TDone AEndTurn);
    // Text the module sent.
    void TextArrived(TDevice* ADev, const QString& AsText);
    // Text of the module's handshake came instead (a late "+OK" finished, say): what came before it
    // belongs to it, not to a command's answer.
    void HandshakeTextArrived(TDevice* ADev);

private:
    struct TLine
    {
        bool bRunning = false;
        quint64 iTurn = 0; // counts the turns, so that a late end of an earlier one does nothing
        std::deque<TCommand> Waiting;
        TAnswerEnd AnswerEnds;
        QString sAnswerTo;
        TReplyGatherer Answer;
        std::shared_ptr<ITrxTimer> AnswerWait;
        TDone QueueEnds;
        TDone OnIdle;
    };
    void ForgetGone();
    void Start(TDevice* ADev, TLine& ALine, TCommand ACommand);
    void EndTurn(TDevice* ADev, quint64 AiTurn);
    void RunNext(TDevice* ADev);
    void AnswerCame(TDevice* ADev, const QString& AsAnswer);
    void CheckQueues();

    TTrx& FTrx;
    QHash<const TDevice*, TLine> FLines;
    ITrxClock& FClock;
    std::unique_ptr<ITrxTimer> FQueueWatch;
    bool FbClosed = false;
};
