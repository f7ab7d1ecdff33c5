#include "uTRX.h"

#include "uHandshakeDialogue.h"
#include "uIniSearch.h"
#include "uParseImpl.h"
#include "uPublic.h"
#include "uSwitches.h"

#include <QtDebug>
#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

namespace {

// The due time of an order whose send's pause has not passed yet: it is due nothing meanwhile.
constexpr qint64 InFlight = std::numeric_limits<qint64>::max();

QString WithoutLineEnds(const QString& AsText)
{
    return RemoveAllOf(AsText, {QStringLiteral("\r"), QStringLiteral("\n")});
}

} // namespace

QString TTrx::OneLine(const QString& AsText)
{
    return WithoutLineEnds(AsText).trimmed();
}

bool TTrx::SameWord(const QString& AsA, const QString& AsB)
{
    return AsA.compare(AsB, Qt::CaseInsensitive) == 0;
}

// Starts the send timer again when a step ends, however it ends.
class TTrx::SendTimerRestart
{
public:
    explicit SendTimerRestart(TTrx& ATrx)
        : trx(ATrx)
    {
        trx.tmrSend->Stop();
    }
    ~SendTimerRestart() { trx.StartSendTimer(); }
    SendTimerRestart(const SendTimerRestart&) = delete;
    SendTimerRestart& operator=(const SendTimerRestart&) = delete;

private:
    TTrx& trx;
};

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
    , FClock(nullptr)
    , FiTmrIntervalMs(AiTmrIntervalMs)
    , FiReSendNum(AiReSendNum)
    , FDevices(std::make_unique<TDevices>())
{
    const QString searchWord = QString::fromLatin1(DefaultSearchWord);
    FIParseSearch = std::make_shared<TMultiOrderParse>(searchWord, gbWaitModuleRespond);
    FIParseOrder = std::make_shared<TMultiOrderParse>(searchWord, gbWaitModuleRespond);
    UseClock(SystemTrxClock());
}

TTrx::~TTrx()
{
    // The timers go before the devices whose queues they walk.
    tmrSend.reset();
    tmrDue.reset();
    FSendPause.reset();
}

void TTrx::UseClock(ITrxClock& AClock)
{
    tmrSend.reset();
    tmrDue.reset();
    FSendPause.reset();
    FClock = &AClock;
    // The step restarts the timer however it ends, so the queues go on at the next tick.
    tmrSend = FClock->CreateTimer(*this, QStringLiteral("tmrSend"),
                                  [this] { GuardEventLoop([this] { tmrSendTimer(); }); });
    tmrDue = FClock->CreateTimer(*this, QStringLiteral("tmrDue"),
                                 [this] { GuardEventLoop([this] { StepDueDevices(false); }); });
    FSendPause = std::make_unique<TSendPause>(*FClock, *this, &TTrx::GuardEventLoop);
    StartSendTimer();
    ArmDueTimer();
}

void TTrx::StartSendTimer()
{
    tmrSend->Start(FiTmrIntervalMs);
}

quint32 TTrx::iTmrIntervalMs() const
{
    return FiTmrIntervalMs;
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
    tmrSend->Stop();
    FiReSendNum = AiReSendNum;
    FiTmrIntervalMs = AiTmrIntervalMs;
    StartSendTimer();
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

void TTrx::AfterSendPause(std::function<void()> ANext)
{
    FSendPause->Then(std::move(ANext));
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
    const SendTimerRestart restart(*this);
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
    // A step's handlers may change the list; each step re-reads the heads, and a device due again
    // only after this pass began waits for its own time.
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
    if (dialogue.iProbeSends > 0) {
        StepProbe(ADev);
        return;
    }
    NoticeInterruption(ADev);
    if (dialogue.iOwedAnswers > 0)
        EnterDoubt(ADev, QStringLiteral("%1 late answers did not come").arg(dialogue.iOwedAnswers),
                   dialogue.sOwedWord, dialogue.iOwedAnswers);
    if (ADev.Queue().empty())
        return;
    TOrder& head = *ADev.Queue().front();
    switch (head.OrderStatus()) {
    case osUnExecuted:
        // Part of a reply nobody waits for is in: the rest would be taken for this order's answer.
        if (!OneLine(dialogue.Gatherer.Pending()).isEmpty())
            EnterDoubt(ADev,
                       QStringLiteral("an answer nobody waits for is coming: %1")
                           .arg(OneLine(dialogue.Gatherer.Pending())),
                       WordNamedByReply(dialogue.Gatherer.Pending()), 1);
        if (dialogue.bUnreachable)
            ReportUnreachable(ADev, head);
        else if (dialogue.bInDoubt)
            SendProbe(ADev);
        else
            StartOrder(ADev, head);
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
    case osNotConfirmed:
        ReportTimedOut(ADev, head);
        ADev.Queue().clear();
        break;
    }
}

void TTrx::StartOrder(TDevice& ADev, TOrder& AOrder)
{
    TDeviceDialogue& dialogue = ADev.Dialogue();
    AOrder.ResetSendNum();
    AOrder.SetOrderStatus(osWaitResult);
    dialogue.FirstSentMs = Now();
    dialogue.iAwaitedSteps = 0;
    dialogue.Gatherer.Clear();
    dialogue.InFlight = &AOrder;
    dialogue.sInFlightWord = AOrder.OrderClass() == ocQueryOrder ? CmdWordOf(AOrder) : QString();
    dialogue.iInFlightSends = 1;
    Transmit(ADev, AOrder.sToSendText());
}

void TTrx::Transmit(TDevice& ADev, const QString& AsText)
{
    // The answer may be judged, and the next order sent, before the pause after the send has
    // passed. Meanwhile this order is due nothing; its wait counts from the end of the pause.
    ADev.Dialogue().DueMs = InFlight;
    SendStrToDev(&ADev, AsText);
    AfterSendPause([this, dev = &ADev] {
        if (HoldsDevice(dev) && dev->Dialogue().DueMs == InFlight) {
            dev->Dialogue().DueMs = Now() + ResendAfterMs(*dev);
            ArmDueTimer();
        }
    });
}

void TTrx::StepWaiting(TDevice& ADev, TOrder& AOrder)
{
    TDeviceDialogue& dialogue = ADev.Dialogue();
    const QString partial =
        RemoveAll(WithoutLineEnds(dialogue.Gatherer.Pending()), WithoutLineEnds(AOrder.sToSendText()));
    // A wait passed without an answer: the device is slower than its wait, so the next is longer.
    if (partial.isEmpty())
        dialogue.AnswerTimer.BackOff();
    if (AOrder.iSendedNum() + dialogue.iAwaitedSteps >= FiReSendNum) {
        TimeUp(ADev, AOrder, partial);
        return;
    }
    if (partial.isEmpty() && !AOrder.bChangesState()) {
        AOrder.IncSendNum();
        ++dialogue.iInFlightSends;
        Transmit(ADev, AOrder.sToSendText());
    } else {
        // Its reply is on its way, or the order must not act twice: sending it again would only
        // draw a second reply, or a second restart.
        ++dialogue.iAwaitedSteps;
        dialogue.DueMs = Now() + ResendAfterMs(ADev);
    }
}

void TTrx::TimeUp(TDevice& ADev, TOrder& AOrder, const QString& AsPartial)
{
    TDeviceDialogue& dialogue = ADev.Dialogue();
    // Whatever the order still draws may come at any time.
    dialogue.InFlight = nullptr;
    EnterDoubt(ADev, QStringLiteral("%1 ended without its answer").arg(OneLine(AOrder.sToSendText())),
               AOrder.OrderClass() == ocQueryOrder ? CmdWordOf(AOrder) : QString(), AOrder.iSendedNum() + 1);
    // A reply that never became whole is judged as it stands where that cannot mistake a success
    // for a refusal: a query's value, or an error line.
    const bool judgeable = AOrder.OrderClass() == ocQueryOrder || AsPartial.trimmed().startsWith(u'E');
    if (!AsPartial.isEmpty() && judgeable) {
        const std::vector<TOrder*> orders = FIParseOrder->GetArrOrder(ADev, dialogue.Gatherer.TakePending());
        for (TOrder* order : orders)
            JudgeReply(ADev, *order);
    }
    dialogue.Gatherer.Clear();
    const TOrderQueue& queue = ADev.Queue();
    if (!queue.empty() && queue.front() == &AOrder && AOrder.OrderStatus() == osWaitResult) {
        AOrder.SetOrderStatus(AOrder.bChangesState() ? osNotConfirmed : osRequestTimedOut);
        dialogue.DueMs = Now() + iTmrIntervalMs();
    }
}

void TTrx::ReportTimedOut(TDevice& ADev, TOrder& AOrder)
{
    // A management order that never got an answer is dropped without a word, unless it changes the
    // module's state: its caller has to say that the outcome is not known.
    if (auto* query = dynamic_cast<TQueryOrder*>(&AOrder)) {
        if (OnRcvQuery)
            OnRcvQuery(&ADev, query);
    } else if (dynamic_cast<TSaveOrder*>(&AOrder) || AOrder.bChangesState()) {
        if (OnRcvSave)
            OnRcvSave(&ADev, &AOrder);
    }
}

void TTrx::ReportUnreachable(TDevice& ADev, TOrder& AOrder)
{
    // Nothing is sent: the order ends as one the device never answered, and the rest with it.
    AOrder.ResetSendNum();
    AOrder.SetOrderStatus(osRequestTimedOut);
    ReportTimedOut(ADev, AOrder);
    ADev.Queue().clear();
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
    // A device heard again may be sent to again; a probe comes first.
    dialogue.bUnreachable = false;
    NoticeInterruption(*ADev);
    const TOrderQueue& queue = ADev->Queue();
    const bool awaited = (!queue.empty() && queue.front()->OrderStatus() == osWaitResult) ||
                         dialogue.iOwedAnswers > 0 || dialogue.iProbeSends > 0;
    // With nothing waiting, a reply is only noted; an unfinished rest stays, so that the next order
    // does not take the end of it for its answer.
    const QStringList replies = dialogue.Gatherer.Add(text);
    for (const QString& reply : replies) {
        // A handler may have emptied the device list meanwhile.
        if (!HoldsDevice(ADev))
            return;
        // A second copy of an answer comes before the next answer, if at all.
        if (!OneLine(reply).isEmpty())
            dialogue.sLastNamedWord = WordNamedByReply(reply).toUpper();
        if (awaited)
            TakeReply(*ADev, reply);
        else if (!OneLine(reply).isEmpty())
            NoteDialogue(ADev, QStringLiteral("Answer nobody waits for: %1").arg(OneLine(reply)));
    }
}

void TTrx::TakeReply(TDevice& ADev, const QString& AsReply)
{
    TDeviceDialogue& dialogue = ADev.Dialogue();
    if (dialogue.iProbeSends > 0) {
        TakeProbeReply(ADev, AsReply);
        return;
    }
    // The handshake's answer, late or doubled, answers no order.
    if (THandshakeDialogue::IsEntryReply(AsReply)) {
        NoteDialogue(
            &ADev,
            QStringLiteral("Answer of the config-mode handshake, no order's: %1").arg(OneLine(AsReply)));
        return;
    }
    if (dialogue.iOwedAnswers > 0) {
        TakeOwedAnswer(ADev, AsReply);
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

void TTrx::TakeOwedAnswer(TDevice& ADev, const QString& AsReply)
{
    TDeviceDialogue& dialogue = ADev.Dialogue();
    // A re-sent order draws the same answer again; anything else means the count is off.
    if (!SameWord(WordNamedByReply(AsReply), dialogue.sOwedWord)) {
        EnterDoubt(ADev, QStringLiteral("unexpected answer %1").arg(OneLine(AsReply)), dialogue.sOwedWord,
                   dialogue.iOwedAnswers);
        StepDevice(ADev);
        return;
    }
    NoteDialogue(&ADev, QStringLiteral("Late answer to an earlier order absorbed: %1").arg(OneLine(AsReply)));
    if (--dialogue.iOwedAnswers == 0)
        StepDevice(ADev);
}

void TTrx::JudgeReply(TDevice& ADev, TOrder& AOrder)
{
    // Its answer is here: handlers that queue and send the next order find nothing withdrawn.
    if (ADev.Dialogue().InFlight == &AOrder)
        ADev.Dialogue().InFlight = nullptr;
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
    // A reply judged while out of step (cut short at the order's time-up) times nothing, and the
    // line is brought back in step before the next order.
    if (dialogue.bInDoubt)
        return;
    // An answer to a re-sent order cannot be told from a slow answer to the first transmission,
    // so only an order sent once is timed.
    if (AOrder.iSendedNum() > 0) {
        AwaitOwedAnswers(ADev, AOrder.iSendedNum(), WordNamedByReply(AOrder.sNewRcv()));
        return;
    }
    dialogue.AnswerTimer.AddSample(Now() - dialogue.FirstSentMs);
    // The next order goes out now rather than at the next tick; only this device is stepped.
    if (!ADev.Queue().empty())
        StepDevice(ADev);
}

void TTrx::AwaitOwedAnswers(TDevice& ADev, int AiAnswers, const QString& AsWord)
{
    TDeviceDialogue& dialogue = ADev.Dialogue();
    dialogue.iOwedAnswers = AiAnswers;
    dialogue.sOwedWord = AsWord;
    dialogue.DueMs = Now() + ResendAfterMs(ADev);
}

qint64 TTrx::ResendAfterMs(TDevice& ADev) const
{
    return ADev.Dialogue().AnswerTimer.ResendAfterMs(iTmrIntervalMs());
}

qint64 TTrx::OrderTimeOutMs(TDevice& ADev) const
{
    TAnswerTimer timer = ADev.Dialogue().AnswerTimer;
    const qint64 floor = iTmrIntervalMs();
    // The tick that starts it, the owed answers' quiet wait, and the step that reports it.
    qint64 total = 2 * floor + timer.ResendAfterMs(floor);
    const int phases = ADev.Dialogue().bInDoubt ? 2 : 1;
    for (int phase = 0; phase < phases; ++phase) {
        for (int i = 0; i <= FiReSendNum; ++i) {
            total += timer.ResendAfterMs(floor);
            timer.BackOff();
        }
    }
    return total;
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
    if (!tmrDue)
        return;
    std::optional<qint64> earliest;
    for (int i = 0; i < FDevices->Count(); ++i) {
        const std::optional<qint64>& due = FDevices->GetItem(i)->Dialogue().DueMs;
        if (due && (!earliest || *due < *earliest))
            earliest = due;
    }
    if (!earliest) {
        tmrDue->Stop();
        return;
    }
    tmrDue->Start(std::max<qint64>(*earliest - Now(), 0));
}

void TTrx::PerformParseSearch(const QString& AsRcv, const TrSocketBinding& ABinding)
{
    TDevice* dev = FIParseSearch->AddNewDev(*FDevices, AsRcv, ABinding);
    if (dev && OnNewDev)
        OnNewDev(dev);
}
