#pragma once

#include "uDevice.h"
#include "uParseIntf.h"
#include "uSendIntf.h"
#include "uSendPause.h"
#include "uTrxClock.h"

#include <QObject>
#include <functional>
#include <memory>

// Common base of the transports: the device list, the send timer that walks every device's queue,
// and the turning of received text into order outcomes and new devices. A subclass adds the wire:
// it transmits in DoSendText and hands received text to PerformParseOrder or PerformParseSearch.
// Everything runs on the thread that owns the object.
//
// The tick of the send timer sends each device's newly queued order. From then on every device
// keeps its own due time: its order is sent again after the device's re-send wait (the tick
// interval, or longer for a device seen to answer slowly; each wait that passes unanswered doubles
// the next), and declared timed out after the last re-send, so an answer from one device never
// delays another. An order that changes the module's state is never sent twice: it waits as long,
// and without its answer it ends "not confirmed". A reply is judged once it is whole, and an order
// that had to be sent again may draw one answer per transmission: the device's next order waits
// for those. Whenever answers may still come that nobody can count (see TDeviceDialogue), the next
// order is preceded by a probe whose answer cannot be mistaken; a device that does not answer the
// probe is unreachable, and its orders end timed out without being sent until it is heard again.
class TTrx : public QObject, public ISend
{
    Q_OBJECT
public:
    static constexpr quint32 DefaultTmrIntervalMs = 1000;
    static constexpr int DefaultReSendNum = 3;

    explicit TTrx(QObject* AOwner = nullptr, quint32 AiTmrIntervalMs = DefaultTmrIntervalMs,
                  int AiReSendNum = DefaultReSendNum);
    ~TTrx() override;

    TDevices& Devices() { return *FDevices; }
    int iReSendNum() const { return FiReSendNum; }
    quint32 iTmrIntervalMs() const;
    // Time and timers from AClock from now on (a simulation's virtual clock); it must outlive this.
    void UseClock(ITrxClock& AClock);
    // The clock of this transport's time, for whatever talks to its modules; what takes it keeps
    // to it, so the transport is given its clock before they are made.
    ITrxClock& Clock() const { return *FClock; }

    TDevices& GetDevices() override { return *FDevices; }
    void SetQueueParams(quint32 AiTmrIntervalMs, int AiReSendNum) override;

    void SendStrToDev(TDevice* ADev, const QString& AsStr) override;
    void SendOrderToDev(TDevice* ADev, TOrder* AOrder) override;
    void SendOrdersToDev(TDevice* ADev, TOrders& AOrders, quint16 AiMaxSendCount, int AiDelayMs) override;
    void SendStrToDevs(const QString& AsStr) override;
    void SendOrderToDevs(TOrder* AOrder) override;
    void SendOrdersToDevs(TOrders& AOrders, quint16 AiMaxSendCount, int AiDelayMs) override;
    void AfterSendPause(std::function<void()> ANext) override;

    void RegisterOnNewDev(TNewDevEvent ANewDev) override;
    void RegisterOnRcvQuery(TRcvQueryEvent ARcvQuery) override;
    void RegisterOnRcvSave(TRcvSaveEvent ARcvSave) override;
    void RegisterOnRcvStr(TRcvStrEvent ARcvStr) override;

    // Text received from a known device: published through OnRcvStr, then judged against the order
    // the device waits for.
    void PerformParseOrder(TDevice* ADev, const QString& AsRcv);
    // A datagram from a peer that is not in the device list: a search reply, perhaps.
    void PerformParseSearch(const QString& AsRcv, const TrSocketBinding& ABinding);

    // One tick of the send timer: a step for every device that is due or has a newly queued order.
    // The timer is stopped meanwhile and started again afterwards, even when a handler throws; the
    // exception then reaches the caller.
    void tmrSendTimer();
    // Text sent to ADev outside its orders went unanswered: its answer may still come, so the line
    // is in doubt and is brought back in step before the next order.
    void TextAnswerOwed(TDevice& ADev, const QString& AsText);
    // Sends ADev's newly queued order now instead of at the next tick, for callers that pace
    // nothing themselves.
    void SendQueuedNow(TDevice* ADev);
    // How long ADev has to answer a transmission before it is sent again.
    qint64 ResendAfterMs(TDevice& ADev) const;
    // The longest an order queued for ADev now may take until it is reported: the tick that starts
    // it, a probe first when the line is in doubt, every wait of it, and the step that reports it.
    qint64 OrderTimeOutMs(TDevice& ADev) const;
    // The queries sent to bring a line in doubt back in step, first choice first: each answer names
    // its word, and asks nothing the module keeps secret.
    static const QStringList& ProbeWords();

protected:
    virtual void DoSendText(TDevice* ADev, const QString& AsStr);
    // For a wire that needs time after a send: what follows the send waits AiMs from now.
    void PauseAfterSend(qint64 AiMs) { FSendPause->Start(AiMs); }
    // Runs work that the event loop started (a tick, a received chunk). A handler's exception is
    // reported here instead of unwinding through the event loop, which Qt does not allow.
    static void GuardEventLoop(const std::function<void()>& AWork);
    // A transport whose search word changes reads search replies with a parser made for the new word.
    void SetParseSearch(std::shared_ptr<IParseSearch> AParser) { FIParseSearch = std::move(AParser); }
    // A line about the dialogue with a device (a late answer absorbed, a reply not taken), for the
    // transport's log while the debug switch is on.
    virtual void NoteDialogue(TDevice* ADev, const QString& AsNote) {}

    TNewDevEvent OnNewDev;
    TRcvQueryEvent OnRcvQuery;
    TRcvSaveEvent OnRcvSave;
    TRcvStrEvent OnRcvStr;

private:
    void StepDueDevices(bool AbTick);
    void StepDevice(TDevice& ADev);
    void StartOrder(TDevice& ADev, TOrder& AOrder);
    void Transmit(TDevice& ADev, const QString& AsText);
    void StepWaiting(TDevice& ADev, TOrder& AOrder);
    void TimeUp(TDevice& ADev, TOrder& AOrder, const QString& AsPartial);
    void TakeReply(TDevice& ADev, const QString& AsReply);
    void TakeOwedAnswer(TDevice& ADev, const QString& AsReply);
    void ReportTimedOut(TDevice& ADev, TOrder& AOrder);
    void ReportUnreachable(TDevice& ADev, TOrder& AOrder);
    void JudgeReply(TDevice& ADev, TOrder& AOrder);
    void Answered(TDevice& ADev, const TOrder& AOrder);
    void RemoveIfHead(TDevice& ADev, const TOrder& AOrder);
    void AwaitOwedAnswers(TDevice& ADev, int AiAnswers, const QString& AsWord);
    void NoticeInterruption(TDevice& ADev);
    void EnterDoubt(TDevice& ADev, const QString& AsWhy, const QString& AsWord = {}, int AiAnswers = 0);
    void SendProbe(TDevice& ADev);
    void StepProbe(TDevice& ADev);
    void TakeProbeReply(TDevice& ADev, const QString& AsReply);
    bool HoldsDevice(const TDevice* ADev) const;
    void ArmDueTimer();
    void StartSendTimer();
    qint64 Now() const { return FClock->NowMs(); }
    // A reply as one log line.
    static QString OneLine(const QString& AsText);
    static bool SameWord(const QString& AsA, const QString& AsB);

    class DueTimerRearm;
    class SendTimerRestart;

    ITrxClock* FClock;
    quint32 FiTmrIntervalMs;
    std::unique_ptr<ITrxTimer> tmrSend;
    // Fires when the earliest device is due; a tick of tmrSend only starts newly queued orders.
    std::unique_ptr<ITrxTimer> tmrDue;
    std::unique_ptr<TSendPause> FSendPause;
    int FiReSendNum;
    std::unique_ptr<TDevices> FDevices;
    std::shared_ptr<IParseOrder> FIParseOrder;
    std::shared_ptr<IParseSearch> FIParseSearch;
};
