/*
 * Keeps one handshake dialogue per module and hands its end to the caller's callback. Prepare
 * stores the callback and starts the dialogue, TextArrived feeds it the module's text, and Ready
 * passes the result on. Later calls for the same module reuse its dialogue.
 */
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
                // The module may leave the device list while the dialogue still runs.
                if (FTrx.Devices().Holds(ADev))
                    FTrx.SendStrToDev(ADev, AsText);
            },
            true, FTrx.Clock(), this);
    module.Then = std::move(AThen);
    module.Handshake->Start(ConfigHandshakeTimeoutMs, ConfigHandshakeTimeoutMs,
                            [this, ADev](THandshakeEnd AEnd) { Ready(ADev, AEnd); });
}

bool TNetworkPanelRun::TextArrived(TDevice* ADev, const QString& AsText)
{
    const auto found = FModules.find(ADev);
    if (found == FModules.end())
        return false;
    THandshakeDialogue* handshake = found->Handshake;
    // Read before Feed, since Feed may end the handshake and that change has to be noticed.
    const bool running = handshake->Running();
    const bool lateEntry = handshake->Feed(AsText);
    return lateEntry || (running && !handshake->Running());
}

void TNetworkPanelRun::Ready(TDevice* ADev, THandshakeEnd AEnd)
{
    TModule& module = FModules[ADev];
    // Emptied before the call, so that a callback which calls Prepare again does not lose its new
    // one.
    const TThen then = std::exchange(module.Then, {});
    if (then && FTrx.Devices().Holds(ADev))
        then(AEnd);
}
