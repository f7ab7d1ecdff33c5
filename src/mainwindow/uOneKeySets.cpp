#include "uOneKeySets.h"

#include "uDevice.h"
#include "uMainRes.h"
#include "uTRX.h"

namespace {

const QString RestartWord = QStringLiteral("Z");

} // namespace

TOneKeySets::TOneKeySets(TTrx& ATrx, QObject* AParent)
    : QObject(AParent)
    , FTrx(ATrx)
{}

TOneKeySets::~TOneKeySets() = default;

void TOneKeySets::Begin(TDevice* ADev, const QStringList& AWords, TOnEnd AOnEnd)
{
    TSet& set = FSets[ADev];
    if (!set.Watch)
        set.Watch =
            FTrx.Clock().CreateTimer(*this, QStringLiteral("setWatch"), [this, ADev] { WatchExpired(ADev); });
    set.Run.Start(AWords);
    set.iWordsLeft = int(AWords.size());
    set.bStopping = false;
    set.OnEnd = std::move(AOnEnd);
    Watch(ADev);
}

bool TOneKeySets::Running(const TDevice* ADev) const
{
    const auto found = FSets.constFind(ADev);
    return found != FSets.constEnd() && found->iWordsLeft >= 0;
}

QList<TDevice*> TOneKeySets::RunningDevs() const
{
    QList<TDevice*> running;
    for (auto set = FSets.cbegin(); set != FSets.cend(); ++set)
        if (set->iWordsLeft >= 0 && FTrx.Devices().Holds(set.key()))
            running << const_cast<TDevice*>(set.key());
    return running;
}

void TOneKeySets::Watch(TDevice* ADev)
{
    // Long enough for the next order's transmissions and the tick that starts it.
    const qint64 budget = FTrx.OrderTimeOutMs(*ADev) + FTrx.ResendAfterMs(*ADev);
    FSets[ADev].Watch->Start(budget);
}

void TOneKeySets::WatchExpired(TDevice* ADev)
{
    if (!FTrx.Devices().Holds(ADev) || !Running(ADev))
        return;
    // The transport still works on the set (its waits grow after a time-out): its outcome comes.
    if (!ADev->Queue().empty()) {
        Watch(ADev);
        return;
    }
    TSet& set = FSets[ADev];
    if (set.iWordsLeft > 0) {
        // A set word's outcome always comes; one that did not is on a line gone quiet.
        EndStopped(ADev, set.Run.Stop().Text());
        return;
    }
    End(ADev, seRestartUnknown, GetResString(resNetRestartNoAnswer));
}

void TOneKeySets::Outcome(TDevice* ADev, const QString& AsWord, TOrderStatus AStatus)
{
    const auto found = FSets.find(ADev);
    if (found == FSets.end() || found->iWordsLeft < 0)
        return;
    if (AsWord == RestartWord) {
        if (AStatus == osSuccess)
            End(ADev, seRestarted, GetResString(resNetSetDone));
        else if (AStatus == osFailure)
            EndStopped(ADev, GetResString(resNetRestartRefused));
        else if (AStatus == osRequestTimedOut)
            EndStopped(ADev, found->Run.Stop().Text()); // never sent: the line was found unreachable
        else
            End(ADev, seRestartUnknown, GetResString(resNetRestartNoAnswer));
        return;
    }
    // Another order's outcome (leaving config mode, say) is no word of the set.
    if (!found->Run.Awaits(AsWord))
        return;
    const std::optional<TOneKeySetRun::TStop> stop = found->Run.Outcome(AsWord, AStatus == osSuccess);
    if (stop) {
        QString text = stop->Text();
        if (AStatus == osRequestTimedOut)
            text = GetResString(resNetNoAnswer).arg(AsWord) + QLatin1Char(' ') + text;
        EndStopped(ADev, text);
        return;
    }
    --found->iWordsLeft;
    if (found->bStopping) {
        EndStopped(ADev, found->Run.Stop().Text());
        return;
    }
    Watch(ADev);
}

void TOneKeySets::Stop(TDevice* ADev)
{
    if (!Running(ADev))
        return;
    TSet& set = FSets[ADev];
    TOrderQueue& queue = ADev->Queue();
    const bool onItsWay = !queue.empty() && queue.front()->OrderStatus() == osWaitResult;
    // Queued orders are only referred to by the queue: dropping them frees nothing.
    while (queue.size() > (onItsWay ? 1u : 0u))
        queue.pop_back();
    if (!onItsWay) {
        EndStopped(ADev, set.Run.Stop().Text());
        return;
    }
    set.bStopping = true;
}

void TOneKeySets::EndStopped(TDevice* ADev, const QString& AsText)
{
    End(ADev, seInConfigMode, AsText);
}

void TOneKeySets::End(TDevice* ADev, TEnd AEnd, const QString& AsText)
{
    TSet& set = FSets[ADev];
    set.iWordsLeft = -1;
    set.bStopping = false;
    set.Watch->Stop();
    if (const TOnEnd onEnd = std::exchange(set.OnEnd, {}))
        onEnd(AEnd, AsText);
}
