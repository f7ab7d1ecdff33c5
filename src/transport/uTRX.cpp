#include "uTRX.h"

#include "uIniSearch.h"
#include "uParseImpl.h"
#include "uPublic.h"
#include "uSwitches.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtDebug>
#include <algorithm>
#include <exception>
#include <limits>

namespace {

// Starts the send timer again when a step ends, however it ends.
class TimerRestart
{
public:
    explicit TimerRestart(QTimer& ATimer)
        : timer(ATimer)
    {
        timer.stop();
    }
    ~TimerRestart() { timer.start(); }
    TimerRestart(const TimerRestart&) = delete;
    TimerRestart& operator=(const TimerRestart&) = delete;

private:
    QTimer& timer;
};

qint64 MonotonicMs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

QString WithoutLineEnds(const QString& AsText)
{
    return RemoveAllOf(AsText, {QStringLiteral("\r"), QStringLiteral("\n")});
}

// A reply as one log line.
QString OneLine(const QString& AsText)
{
    return WithoutLineEnds(AsText).trimmed();
}

} // namespace

// Arms the due timer for the earliest device when a step or a reply is done, however it ends.
class TTrx::DueTimerRearm
{
public:
    explicit DueTimerRearm(TTrx& ATrx)
        : trx(ATrx)
    {}
    ~DueTimerRearm() { trx.ArmDueTimer(); }
    DueTimerRearm(const DueTimerRearm&) = delete;
    DueTimerRearm& operator=(const DueTimerRearm&) = delete;

private:
    TTrx& trx;
};

TTrx::TTrx(QObject* AOwner, quint32 AiTmrIntervalMs, int AiReSendNum)
    : QObject(AOwner)
    , tmrSend(new QTimer(this))
    , tmrDue(new QTimer(this))
    , FClock(&MonotonicMs)
    , FiReSendNum(AiReSendNum)
    , FDevices(std::make_unique<TDevices>())
{
    const QString searchWord = QString::fromLatin1(DefaultSearchWord);
    FIParseSearch = std::make_shared<TMultiOrderParse>(searchWord, gbWaitModuleRespond);
    FIParseOrder = std::make_shared<TMultiOrderParse>(searchWord, gbWaitModuleRespond);

    tmrSend->setObjectName(QStringLiteral("tmrSend"));
    tmrSend->setInterval(static_cast<int>(AiTmrIntervalMs));
    // The step restarts the timer however it ends, so the queues go on at the next tick.
    connect(tmrSend, &QTimer::timeout, this, [this] { GuardEventLoop([this] { tmrSendTimer(); }); });
    tmrSend->start();

    tmrDue->setObjectName(QStringLiteral("tmrDue"));
    tmrDue->setSingleShot(true);
    tmrDue->setTimerType(Qt::PreciseTimer);
    connect(tmrDue, &QTimer::timeout, this, [this] { GuardEventLoop([this] { StepDueDevices(false); }); });
}

TTrx::~TTrx()
{
    // The timers go before the devices whose queues they walk.
    delete tmrSend;
    delete tmrDue;
}

quint32 TTrx::iTmrIntervalMs() const
{
    return quint32(tmrSend->interval());
}

void TTrx::GuardEventLoop(const std::function<void()>& AWork)
{
    try {
        AWork();
    } catch (const std::exception& e) {
        qWarning("Transport event handler failed: %s", e.what());
    } catch (...) {
        qWarning("Transport event handler failed");
    }
}

void TTrx::SetQueueParams(quint32 AiTmrIntervalMs, int AiReSendNum)
{
    tmrSend->stop();
    FiReSendNum = AiReSendNum;
    tmrSend->setInterval(static_cast<int>(AiTmrIntervalMs));
    tmrSend->start();
}

void TTrx::DoSendText(TDevice* ADev, const QString& AsStr) {}

void TTrx::SendStrToDev(TDevice* ADev, const QString& AsStr)
{
    if (ADev)
        DoSendText(ADev, AsStr);
}

void TTrx::SendOrderToDev(TDevice* ADev, TOrder* AOrder)
{
    if (AOrder)
        SendStrToDev(ADev, AOrder->sToSendText());
}

void TTrx::SendOrdersToDev(TDevice* ADev, TOrders& AOrders, quint16 AiMaxSendCount, int AiDelayMs)
{
    // The count and delay are carried for the callers' sake; orders go out back to back.
    for (int i = 0; i < AOrders.Count(); ++i) {
        TOrder* order = AOrders.Items(i);
        const auto* query = dynamic_cast<const TQueryOrder*>(order);
        if (query && !query->bExpand())
            continue;
        SendOrderToDev(ADev, order);
    }
}

void TTrx::SendStrToDevs(const QString& AsStr)
{
    for (int i = 0; i < FDevices->Count(); ++i) {
        TDevice* dev = FDevices->GetItem(i);
        if (dev->DbChecked())
            SendStrToDev(dev, AsStr);
    }
}

void TTrx::SendOrderToDevs(TOrder* AOrder)
{
    if (AOrder)
        SendStrToDevs(AOrder->sToSendText());
}

void TTrx::SendOrdersToDevs(TOrders& AOrders, quint16 AiMaxSendCount, int AiDelayMs)
{
    for (int i = 0; i < FDevices->Count(); ++i) {
        TDevice* dev = FDevices->GetItem(i);
        if (dev->DbChecked())
            SendOrdersToDev(dev, AOrders, AiMaxSendCount, AiDelayMs);
    }
}

void TTrx::RegisterOnNewDev(TNewDevEvent ANewDev)
{
    OnNewDev = std::move(ANewDev);
}

void TTrx::RegisterOnRcvQuery(TRcvQueryEvent ARcvQuery)
{
    OnRcvQuery = std::move(ARcvQuery);
}

void TTrx::RegisterOnRcvSave(TRcvSaveEvent ARcvSave)
{
    OnRcvSave = std::move(ARcvSave);
}

void TTrx::RegisterOnRcvStr(TRcvStrEvent ARcvStr)
{
    OnRcvStr = std::move(ARcvStr);
}

void TTrx::tmrSendTimer()
{
    TimerRestart restart(*tmrSend);
    StepDueDevices(true);
}

void TTrx::SendQueuedNow(TDevice* ADev)
{
    // A device that is due later (waiting for an answer, or for answers it owes) keeps its time.
    if (ADev && !ADev->Dialogue().DueMs && !ADev->Queue().empty()) {
        StepDevice(*ADev);
        ArmDueTimer();
    }
}

void TTrx::StepDueDevices(bool AbTick)
{
    const DueTimerRearm rearm(*this);
    // Sends pump messages, so a nested step may run inside this one; each step re-reads the heads,
    // and a device due again only after this pass began waits for its own time.
    const qint64 now = Now();
    const int count = FDevices->Count();
    for (int i = 0; i < count && i < FDevices->Count(); ++i) {
        TDevice& dev = *FDevices->GetItem(i);
        const std::optional<qint64> due = dev.Dialogue().DueMs;
        if (due ? *due <= now : AbTick && !dev.Queue().empty())
            StepDevice(dev);
    }
}

void TTrx::StepDevice(TDevice& ADev)
{
    TDeviceDialogue& dialogue = ADev.Dialogue();
    dialogue.DueMs.reset();
    if (dialogue.iOwedAnswers > 0) {
        // One quiet wait has passed: the answers still owed are not coming.
        dialogue.iOwedAnswers = 0;
        dialogue.Gatherer.Clear();
    }
    if (ADev.Queue().empty())
        return;
    TOrder& head = *ADev.Queue().front();
    switch (head.OrderStatus()) {
    case osUnExecuted:
        head.ResetSendNum();
        head.SetOrderStatus(osWaitResult);
        dialogue.FirstSentMs = Now();
        dialogue.iAwaitedSteps = 0;
        dialogue.Gatherer.Clear();
        Transmit(ADev, head);
        break;
    case osWaitResult:
        StepWaiting(ADev, head);
        break;
    case osSuccess:
        ADev.Queue().pop_front();
        break;
    case osFailure:
        ADev.Queue().clear();
        break;
    case osRequestTimedOut:
        ReportTimedOut(ADev, head);
        ADev.Queue().clear();
        // Every transmission of it may still be answered, late.
        AwaitOwedAnswers(ADev, head.iSendedNum() + 1);
        break;
    }
}

void TTrx::Transmit(TDevice& ADev, TOrder& AOrder)
{
    // A serial send pumps messages for a while: the answer may be judged, and the next order sent,
    // inside it. Meanwhile this order is due nothing, and its wait counts from the end of the send.
    constexpr qint64 InFlight = std::numeric_limits<qint64>::max();
    ADev.Dialogue().DueMs = InFlight;
    SendOrderToDev(&ADev, &AOrder);
    if (HoldsDevice(&ADev) && ADev.Dialogue().DueMs == InFlight)
        ADev.Dialogue().DueMs = Now() + ResendAfterMs(ADev);
}

void TTrx::StepWaiting(TDevice& ADev, TOrder& AOrder)
{
    TDeviceDialogue& dialogue = ADev.Dialogue();
    const QString partial =
        RemoveAll(WithoutLineEnds(dialogue.Gatherer.Pending()), WithoutLineEnds(AOrder.sToSendText()));
    if (AOrder.iSendedNum() + dialogue.iAwaitedSteps < FiReSendNum) {
        if (partial.isEmpty()) {
            AOrder.IncSendNum();
            Transmit(ADev, AOrder);
        } else {
            // Its reply is on its way; sending the order again would only draw a second one.
            ++dialogue.iAwaitedSteps;
            dialogue.DueMs = Now() + ResendAfterMs(ADev);
        }
        return;
    }
    // The order's time is up: a reply that never became whole is judged as it stands.
    if (!partial.isEmpty())
        TakeReply(ADev, dialogue.Gatherer.TakePending());
    const TOrderQueue& queue = ADev.Queue();
    if (!queue.empty() && queue.front() == &AOrder && AOrder.OrderStatus() == osWaitResult) {
        AOrder.SetOrderStatus(osRequestTimedOut);
        dialogue.DueMs = Now() + iTmrIntervalMs();
    }
}

void TTrx::ReportTimedOut(TDevice& ADev, TOrder& AOrder)
{
    // A management order that never got an answer is dropped without a word.
    if (auto* query = dynamic_cast<TQueryOrder*>(&AOrder)) {
        if (OnRcvQuery)
            OnRcvQuery(&ADev, query);
    } else if (dynamic_cast<TSaveOrder*>(&AOrder)) {
        if (OnRcvSave)
            OnRcvSave(&ADev, &AOrder);
    }
}

void TTrx::PerformParseOrder(TDevice* ADev, const QString& AsRcv)
{
    if (!ADev)
        return;
    const DueTimerRearm rearm(*this);
    // Module text is 8-bit: anything outside Latin-1 becomes '?', as on the wire.
    const QString text = QString::fromLatin1(AsRcv.toLatin1());
    if (OnRcvStr)
        OnRcvStr(ADev, text);
    if (!gbWaitModuleRespond) {
        for (TOrder* order : FIParseOrder->GetArrOrder(*ADev, text))
            JudgeReply(*ADev, *order);
        return;
    }
    TDeviceDialogue& dialogue = ADev->Dialogue();
    const TOrderQueue& queue = ADev->Queue();
    const bool awaited =
        (!queue.empty() && queue.front()->OrderStatus() == osWaitResult) || dialogue.iOwedAnswers > 0;
    if (!awaited) {
        // Nothing is waiting for it: no reply, and no start of one.
        dialogue.Gatherer.Clear();
        return;
    }
    const QStringList replies = dialogue.Gatherer.Add(text);
    for (const QString& reply : replies) {
        // A handler may have emptied the device list meanwhile.
        if (!HoldsDevice(ADev))
            return;
        TakeReply(*ADev, reply);
    }
}

void TTrx::TakeReply(TDevice& ADev, const QString& AsReply)
{
    TDeviceDialogue& dialogue = ADev.Dialogue();
    if (dialogue.iOwedAnswers > 0) {
        NoteDialogue(&ADev,
                     QStringLiteral("Late answer to an earlier order absorbed: %1").arg(OneLine(AsReply)));
        if (--dialogue.iOwedAnswers == 0)
            StepDevice(ADev);
        return;
    }
    const std::vector<TOrder*> orders = FIParseOrder->GetArrOrder(ADev, AsReply);
    if (orders.empty()) {
        const TOrderQueue& queue = ADev.Queue();
        if (!queue.empty() && !OneLine(RemoveAll(AsReply, queue.front()->sToSendText())).isEmpty())
            NoteDialogue(&ADev, QStringLiteral("Not an answer to %1: %2")
                                    .arg(OneLine(queue.front()->sToSendText()), OneLine(AsReply)));
        return;
    }
    // The answer is here: the device is due nothing more for this order.
    dialogue.DueMs.reset();
    for (TOrder* order : orders)
        JudgeReply(ADev, *order);
}

void TTrx::JudgeReply(TDevice& ADev, TOrder& AOrder)
{
    TOrderStatus status = osFailure;
    switch (AOrder.OrderClass()) {
    case ocQueryOrder: {
        auto* query = dynamic_cast<TQueryOrder*>(&AOrder);
        if (!query)
            return;
        status = FIParseOrder->GetQueryOrder(*query, query->Params(), query->sNewRcv());
        if (OnRcvQuery)
            OnRcvQuery(&ADev, query);
        break;
    }
    case ocSaveOrder:
        status = FIParseOrder->GetSaveOrder(AOrder, AOrder.sNewRcv());
        if (OnRcvSave)
            OnRcvSave(&ADev, &AOrder);
        break;
    case ocManagerOrder:
        FIParseOrder->GetManagerOrder(AOrder, AOrder.sNewRcv());
        if (OnRcvSave)
            OnRcvSave(&ADev, &AOrder);
        // A management order is skipped whatever its answer; the queue goes on.
        RemoveIfHead(ADev, AOrder);
        Answered(ADev, AOrder);
        return;
    default:
        return;
    }
    if (status == osFailure) {
        ADev.Queue().clear();
        Answered(ADev, AOrder);
    } else if (status == osSuccess) {
        RemoveIfHead(ADev, AOrder);
        Answered(ADev, AOrder);
    }
}

void TTrx::Answered(TDevice& ADev, const TOrder& AOrder)
{
    TDeviceDialogue& dialogue = ADev.Dialogue();
    // Counted from the first transmission: an answer to a re-send cannot be told from a slow answer
    // to the first, and a wait too long is the safe error.
    dialogue.AnswerTimer.AddSample(Now() - dialogue.FirstSentMs);
    if (AOrder.iSendedNum() > 0) {
        AwaitOwedAnswers(ADev, AOrder.iSendedNum());
        return;
    }
    // The next order goes out now rather than at the next tick; only this device is stepped.
    if (!ADev.Queue().empty())
        StepDevice(ADev);
}

void TTrx::AwaitOwedAnswers(TDevice& ADev, int AiAnswers)
{
    TDeviceDialogue& dialogue = ADev.Dialogue();
    dialogue.iOwedAnswers = AiAnswers;
    dialogue.DueMs = Now() + ResendAfterMs(ADev);
}

qint64 TTrx::ResendAfterMs(TDevice& ADev) const
{
    return ADev.Dialogue().AnswerTimer.ResendAfterMs(iTmrIntervalMs());
}

void TTrx::RemoveIfHead(TDevice& ADev, const TOrder& AOrder)
{
    TOrderQueue& queue = ADev.Queue();
    if (!queue.empty() && queue.front() == &AOrder)
        queue.pop_front();
}

bool TTrx::HoldsDevice(const TDevice* ADev) const
{
    for (int i = 0; i < FDevices->Count(); ++i)
        if (FDevices->GetItem(i) == ADev)
            return true;
    return false;
}

void TTrx::ArmDueTimer()
{
    std::optional<qint64> earliest;
    for (int i = 0; i < FDevices->Count(); ++i) {
        const std::optional<qint64>& due = FDevices->GetItem(i)->Dialogue().DueMs;
        if (due && (!earliest || *due < *earliest))
            earliest = due;
    }
    if (!earliest) {
        tmrDue->stop();
        return;
    }
    tmrDue->start(int(std::clamp<qint64>(*earliest - Now(), 0, std::numeric_limits<int>::max())));
}

void TTrx::PerformParseSearch(const QString& AsRcv, const TrSocketBinding& ABinding)
{
    TDevice* dev = FIParseSearch->AddNewDev(*FDevices, AsRcv, ABinding);
    if (dev && OnNewDev)
        OnNewDev(dev);
}
