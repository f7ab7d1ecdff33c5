#include "uNetworkPanelRun.h"

#include "uConfigHandshake.h"
#include "uDevice.h"
#include "uHandshakeDialogue.h"
#include "uMainRes.h"
#include "uTRX.h"

#include <QTimer>
#include <algorithm>
#include <limits>

namespace {

const QString RestartWord = QStringLiteral("Z");

QString ModuleLine(const TDevice& ADev, const QString& AsText)
{
    return GetResString(resNetModuleOutcome).arg(TNetworkPanelRun::ModuleCaption(ADev), AsText);
}

} // namespace

TNetworkPanelRun::TNetworkPanelRun(TTrx& ATrx, TShow AShow, QObject* AParent)
    : QObject(AParent)
    , FTrx(ATrx)
    , FShow(std::move(AShow))
{}

TNetworkPanelRun::~TNetworkPanelRun() = default;

QString TNetworkPanelRun::ModuleCaption(const TDevice& ADev)
{
    return QStringLiteral("%1 (%2)").arg(ADev.DsName(), ADev.DsMac());
}

TNetworkPanelRun::TModule& TNetworkPanelRun::Module(TDevice* ADev)
{
    TModule& module = FModules[ADev];
    if (!module.Handshake) {
        module.Handshake = new THandshakeDialogue(
            [this, ADev](const QString& AsText) {
                if (Holds(ADev))
                    FTrx.SendStrToDev(ADev, AsText);
            },
            true, this);
        module.RestartWatch = new QTimer(this);
        module.RestartWatch->setSingleShot(true);
        connect(module.RestartWatch, &QTimer::timeout, this, [this, ADev] {
            // The transport reports a set word that times out, but not the restart.
            if (Holds(ADev))
                EndSet(ADev, GetResString(resNetRestartNoAnswer), false);
        });
    }
    return module;
}

bool TNetworkPanelRun::Holds(const TDevice* ADev) const
{
    // The list may have been cleared since: its devices are gone with it.
    const TDevices& devices = FTrx.Devices();
    for (int i = 0; i < devices.Count(); ++i)
        if (devices.GetItem(i) == ADev)
            return true;
    return false;
}

void TNetworkPanelRun::Prepare(TDevice* ADev, TThen AThen)
{
    TModule& module = Module(ADev);
    module.Then = std::move(AThen);
    module.Handshake->Start(ConfigHandshakeTimeoutMs, ConfigHandshakeTimeoutMs,
                            [this, ADev](THandshakeEnd AEnd) { Ready(ADev, TakesAtText(AEnd)); });
}

bool TNetworkPanelRun::Preparing(const TDevice* ADev) const
{
    const auto found = FModules.constFind(ADev);
    return found != FModules.constEnd() && found->Then;
}

void TNetworkPanelRun::TextArrived(TDevice* ADev, const QString& AsText)
{
    const auto found = FModules.find(ADev);
    if (found != FModules.end() && found->Then)
        found->Handshake->Feed(AsText);
}

void TNetworkPanelRun::Ready(TDevice* ADev, bool AbReady)
{
    TModule& module = FModules[ADev];
    const TThen then = std::exchange(module.Then, {});
    if (then && Holds(ADev))
        then(AbReady);
}

void TNetworkPanelRun::BeginSet(TDevice* ADev, const QStringList& AWords)
{
    TModule& module = Module(ADev);
    module.SetRun.Start(AWords);
    module.iWordsLeft = int(AWords.size());
    WatchSet(ADev);
}

void TNetworkPanelRun::WatchSet(TDevice* ADev)
{
    // Long enough for the next order's transmissions and the tick that starts it.
    const qint64 budget = FTrx.OrderTimeOutMs(*ADev) + FTrx.ResendAfterMs(*ADev);
    FModules[ADev].RestartWatch->start(int(std::min<qint64>(budget, std::numeric_limits<int>::max())));
}

void TNetworkPanelRun::SetOutcome(TDevice* ADev, const QString& AsWord, TOrderStatus AStatus)
{
    const auto found = FModules.find(ADev);
    if (found == FModules.end() || found->iWordsLeft < 0)
        return;
    if (AsWord == RestartWord) {
        if (found->iWordsLeft == 0)
            EndSet(ADev, GetResString(AStatus == osSuccess ? resNetSetDone : resNetRestartRefused),
                   AStatus == osSuccess);
        return;
    }
    const std::optional<TOneKeySetRun::TStop> stop = found->SetRun.Outcome(AsWord, AStatus == osSuccess);
    if (!stop) {
        --found->iWordsLeft;
        WatchSet(ADev);
        return;
    }
    QString text = stop->Text();
    if (AStatus == osRequestTimedOut)
        text = GetResString(resNetNoAnswer).arg(AsWord) + QLatin1Char(' ') + text;
    EndSet(ADev, text, false);
}

void TNetworkPanelRun::EndSet(TDevice* ADev, const QString& AsText, bool AbOk)
{
    TModule& module = FModules[ADev];
    module.iWordsLeft = -1;
    module.RestartWatch->stop();
    FShow(ModuleLine(*ADev, AsText), AbOk);
}
