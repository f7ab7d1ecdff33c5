#include "uTRX.h"

#include "uIniSearch.h"
#include "uParseImpl.h"
#include "uSwitches.h"

#include <QTimer>
#include <QtDebug>
#include <exception>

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

} // namespace

TTrx::TTrx(QObject* AOwner, quint32 AiTmrIntervalMs, int AiReSendNum)
    : QObject(AOwner)
    , tmrSend(new QTimer(this))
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
}

TTrx::~TTrx()
{
    // The timer goes before the devices whose queues it walks.
    delete tmrSend;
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
    // Sends pump messages, so a nested step may run inside this one; each step re-reads the heads.
    const int count = FDevices->Count();
    for (int i = 0; i < count && i < FDevices->Count(); ++i) {
        TDevice& dev = *FDevices->GetItem(i);
        if (!dev.Queue().empty())
            StepDevice(dev);
    }
}

void TTrx::StepDevice(TDevice& ADev)
{
    TOrder& head = *ADev.Queue().front();
    switch (head.OrderStatus()) {
    case osUnExecuted:
        head.ResetSendNum();
        head.SetOrderStatus(osWaitResult);
        SendOrderToDev(&ADev, &head);
        break;
    case osWaitResult:
        if (head.iSendedNum() < FiReSendNum) {
            head.IncSendNum();
            SendOrderToDev(&ADev, &head);
        } else {
            head.SetOrderStatus(osRequestTimedOut);
        }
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
        break;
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
    // Module text is 8-bit: anything outside Latin-1 becomes '?', as on the wire.
    const QString text = QString::fromLatin1(AsRcv.toLatin1());
    if (OnRcvStr)
        OnRcvStr(ADev, text);
    for (TOrder* order : FIParseOrder->GetArrOrder(*ADev, text))
        JudgeReply(*ADev, *order);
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
        status = FIParseOrder->GetManagerOrder(AOrder, AOrder.sNewRcv());
        if (OnRcvSave)
            OnRcvSave(&ADev, &AOrder);
        // A management order is skipped whatever its answer; the queue goes on.
        RemoveIfHead(ADev, AOrder);
        StepAnsweredDevice(ADev);
        return;
    default:
        return;
    }
    if (status == osFailure) {
        ADev.Queue().clear();
    } else if (status == osSuccess) {
        RemoveIfHead(ADev, AOrder);
        StepAnsweredDevice(ADev);
    }
}

void TTrx::StepAnsweredDevice(TDevice& ADev)
{
    // The next order goes out now rather than at the next tick. Only the device that answered is
    // stepped: a step for all would send every other waiting order again before its interval is
    // over. Restarting the tick keeps every re-send at least one interval after the last send.
    TimerRestart restart(*tmrSend);
    if (!ADev.Queue().empty())
        StepDevice(ADev);
}

void TTrx::RemoveIfHead(TDevice& ADev, const TOrder& AOrder)
{
    TOrderQueue& queue = ADev.Queue();
    if (!queue.empty() && queue.front() == &AOrder)
        queue.pop_front();
}

void TTrx::PerformParseSearch(const QString& AsRcv, const TrSocketBinding& ABinding)
{
    TDevice* dev = FIParseSearch->AddNewDev(*FDevices, AsRcv, ABinding);
    if (dev && OnNewDev)
        OnNewDev(dev);
}
