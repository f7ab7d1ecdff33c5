#pragma once

#include "uCommandOutcome.h"
#include "uOrder.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <functional>

class ISend;
class TClosingRun;
class TDevice;
class TJobPool;
class TModuleTurns;
class TNetworkPanelRun;
class TQueryOrder;
class TSerialModuleState;
class TWindowRecorder;

// The window's commands to the modules of one transport, each in its module's turn: entering config
// mode, a text that draws one answer, free text, the panel's read and its one-key set, and what the
// modules' replies to them tell. The commands act on the serial module, or in network mode on the
// selected modules, each readied for AT text first. Once the window closes, a command whose turn
// comes sends nothing. What the commands end with reaches the window through TView.
class TModuleCommands : public QObject
{
public:
    using TSets = QList<QPair<QString, QString>>;
    struct TView
    {
        std::function<void(const QString& AsText)> Hint;
        std::function<void(const TOutcomeLine& AOutcome)> Outcome;
        // The serial module's config mode changed as ASerialState says it.
        std::function<void()> ConfigModeChanged;
        // A read was queued: the panel's values are no reading of now.
        std::function<void()> ReadQueued;
    };

    // ANetworkRun is null in serial mode, ASerialHandshake in network mode.
    TModuleCommands(ISend& ATrx, TModuleTurns& ATurns, TOneKeySets& ASets, TClosingRun& AClosing,
                    TNetworkPanelRun* ANetworkRun, TJobPool* ASerialHandshake,
                    TSerialModuleState& ASerialState, TWindowRecorder& ARecorder, TView AView,
                    QObject* AParent = nullptr);

    // In network mode the selected modules, in list order; in serial mode the module.
    QList<TDevice*> Targets() const;
    // Whether a command has a module to act on: the transport active, and in network mode a
    // module selected.
    bool CanAct() const;
    // A module's line: in network mode it names the module.
    TOutcomeLine ForModule(const TDevice& ADev, const TOutcomeLine& AOutcome) const;

    void EnterConfigMode();
    void LeaveConfigMode();
    // A text that draws one answer, to each target while the transport is active.
    void Send(const QString& AsText);
    // Free text to every selected module: at once, or after the command running on it. AThen (when
    // given) runs once the pause after what was sent at once has passed.
    void SendFreeText(const QString& AsText, const std::function<void()>& AThen = {});
    // Reads the module into the panel; of several targets the first, as the panel shows one.
    void QueryFirst();
    void Query(TDevice* ADev);
    // Writes ASets to each target and restarts it, while the transport is active.
    void OneKeySet(const TSets& ASets);

    // The transport's replies to the commands' orders.
    void QueryReplied(TDevice* ADev, const TQueryOrder& AOrder);
    void SetReplied(TDevice* ADev, const TOrder& AOrder);

    // The window asks to close. Nothing clicked but not yet started runs any more; a running set
    // stops after its order on its way, and each module the window put into config mode is taken
    // out of it. True when the window may close now; otherwise AOnLeft runs once every module's
    // state is told, and from then on nothing more is sent and the window may close.
    bool CloseRequested(std::function<void()> AOnLeft);

private:
    using TEndTurn = std::function<void()>;
    // The module's command runs in its turn; the log says when it has to wait.
    void TakeTurn(TDevice* ADev, std::function<void(const TEndTurn& AEndTurn)> ACommand);
    // In network mode the module is readied for AT text first. A closing window sends nothing
    // more: the turn ends instead.
    void ReadyThen(TDevice* ADev, const TEndTurn& AEndTurn, std::function<void()> AThen);
    // Queued orders are only referred to by the queue: replacing them while it holds them would
    // leave it pointing at freed orders, so a module with orders queued is told to wait.
    bool QueueBusy(TDevice* ADev);
    void SerialHandshakeEnded(bool AbEntered);

    ISend& FTrx;
    TModuleTurns& FTurns;
    TOneKeySets& FSets;
    TClosingRun& FClosing;
    TNetworkPanelRun* FNetworkRun;
    TJobPool* FSerialHandshake;
    TSerialModuleState& FSerialState;
    TWindowRecorder& FRecorder;
    TView FView;
    bool FbClosed = false;
};
