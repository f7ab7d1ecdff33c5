#include "uNetworkPanelRun.h"

#include "uConfigHandshake.h"
#include "uDevice.h"
#include "uTRX.h"

TNetworkPanelRun::TNetworkPanelRun(TTrx& ATrx, QObject* AParent)
    : QObject(AParent)
    , FTrx(ATrx)
{}

TNetworkPanelRun::~TNetworkPanelRun() = default;

QString TNetworkPanelRun::ModuleCaption(const TDevice& ADev)
{
    return QStringLiteral("%1 (%2)").arg(ADev.DsName(), ADev.DsMac());
}

void TNetworkPanelRun::Prepare(TDevice* ADev, TThen AThen)
{
    TModule& module = FModules[ADev];
    if (!module.Handshake)
        module.Handshake = new THandshakeDialogue(
            [this, ADev](const QString& AsText) {
                if (FTrx.Devices().Holds(ADev))
                    FTrx.SendStrToDev(ADev, AsText);
            },
            true, FTrx.Clock(), this);
    module.Then = std::move(AThen);
    module.Handshake->Start(ConfigHandshakeTimeoutMs, ConfigHandshakeTimeoutMs,
                            [this, ADev](THandshakeEnd AEnd) { Ready(ADev, AEnd); });
}

void TNetworkPanelRun::TextArrived(TDevice* ADev, const QString& AsText)
{
    const auto found = FModules.find(ADev);
    if (found != FModules.end() && found->Then)
        found->Handshake->Feed(AsText);
}

void TNetworkPanelRun::Ready(TDevice* ADev, THandshakeEnd AEnd)
{
    TModule& module = FModules[ADev];
    const TThen then = std::exchange(module.Then, {});
    if (then && FTrx.Devices().Holds(ADev))
        then(AEnd);
}
