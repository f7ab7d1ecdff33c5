#include "uClosingRun.h"

#include "uDevice.h"
#include "uMainRes.h"
#include "uModuleTurns.h"
#include "uTRX.h"

namespace {

const QString LeaveWord = QStringLiteral("ENTM");

} // namespace

TClosingRun::TClosingRun(TTrx& ATrx, TOneKeySets& ASets, TModuleTurns& ATurns, TShow AShow, QObject* AParent,
                         int AiBoundMs)
    : QObject(AParent)
    , FTrx(ATrx)
    , FSets(ASets)
    , FTurns(ATurns)
    , FShow(std::move(AShow))
    , FiBoundMs(AiBoundMs)
    , FBound(ATrx.Clock().CreateTimer(*this, QStringLiteral("closingBound"), [this] {
        // A module whose command still runs (its handshake, say) may be in config mode too.
        for (TDevice* device : std::as_const(FWaiting))
            if (FTrx.Devices().Holds(device) && (FEntered.contains(device) || FTurns.Busy(device)))
                FShow(device, GetResString(resModuleStaysInConfig), false);
        FWaiting.clear();
        Told(nullptr);
    }))
{}

TClosingRun::~TClosingRun() = default;

void TClosingRun::Entered(TDevice* ADev)
{
    FEntered.insert(ADev);
}

void TClosingRun::Left(TDevice* ADev)
{
    FEntered.remove(ADev);
}

void TClosingRun::Readied(TDevice* ADev, THandshakeEnd AEnd)
{
    if (AEnd == THandshakeEnd::Entered || AEnd == THandshakeEnd::NoConfirm)
        Entered(ADev);
}

bool TClosingRun::Start(std::function<void()> AOnDone)
{
    if (Running())
        return false;
    const TDevices& devices = FTrx.Devices();
    for (int i = 0; i < devices.Count(); ++i) {
        TDevice* device = devices.GetItem(i);
        if (FSets.Running(device) || FTurns.Busy(device) || FEntered.contains(device))
            FWaiting.insert(device);
    }
    if (FWaiting.isEmpty())
        return false;
    FOnDone = std::move(AOnDone);
    FBound->Start(FiBoundMs);
    for (TDevice* device : QList<TDevice*>(FWaiting.begin(), FWaiting.end())) {
        if (FSets.Running(device))
            FSets.Stop(device); // its end is told through SetEnded
        else if (!FTurns.WhenIdle(device, [this, device] { LeaveIfEntered(device); }))
            LeaveIfEntered(device);
    }
    return true;
}

void TClosingRun::SetEnded(TDevice* ADev, TOneKeySets::TEnd AEnd)
{
    if (AEnd == TOneKeySets::seInConfigMode)
        Entered(ADev);
    else
        Left(ADev);
    if (!Running())
        return;
    // After the transport is done with the order that ended the set: a refusal empties the queue.
    FTrx.Clock().Post(*this, [this, ADev] { LeaveIfEntered(ADev); });
}

void TClosingRun::LeaveIfEntered(TDevice* ADev)
{
    if (!FWaiting.contains(ADev))
        return;
    if (!FTrx.Devices().Holds(ADev) || !FEntered.contains(ADev)) {
        Told(ADev);
        return;
    }
    TOrders& orders = ADev->Orders();
    TManagerOrder* leave = orders.FindManagerCmd(LeaveWord);
    if (!leave)
        leave = orders.AddManager(LeaveWord);
    leave->SetOrderStatus(osUnExecuted);
    ADev->Queue().push_back(leave);
    FTrx.SendQueuedNow(ADev);
}

void TClosingRun::Outcome(TDevice* ADev, const QString& AsWord, TOrderStatus AStatus)
{
    if (AsWord != LeaveWord)
        return;
    if (AStatus == osSuccess)
        Left(ADev);
    if (!FWaiting.contains(ADev))
        return;
    if (AStatus == osSuccess)
        FShow(ADev, GetResString(resModuleLeftConfig), true);
    else
        FShow(ADev, GetResString(resModuleStaysInConfig), false);
    Told(ADev);
}

void TClosingRun::Told(TDevice* ADev)
{
    FWaiting.remove(ADev);
    if (!FWaiting.isEmpty())
        return;
    FBound->Stop();
    if (const std::function<void()> done = std::exchange(FOnDone, {}))
        done();
}
