/*
 * Carries out the window's commands on the modules and passes on their replies. A command mostly
 * goes through TakeTurn, which runs it once its module is free, and ReadyThen, which in network
 * mode first readies the module for AT text; then it sends a text or queues orders. It has to call
 * its end function on every path, or the commands waiting behind it do not start. Replies reach
 * the view and the recorder through QueryReplied and SetReplied, a set's also the running set and
 * the closing run. FNetworkRun is the mode switch: null means the serial module.
 */
#include "uModuleCommands.h"

#include "uClosingRun.h"
#include "uConfigHandshake.h"
#include "uDevice.h"
#include "uMainRes.h"
#include "uModuleTurns.h"
#include "uNetworkPanelRun.h"
#include "uOneKeySets.h"
#include "uPanelOrders.h"
#include "uSendIntf.h"
#include "uSerialModuleState.h"
#include "uWindowRecorder.h"

#include <QRegularExpression>

TModuleCommands::TModuleCommands(ISend& ATrx, TModuleTurns& ATurns, TOneKeySets& ASets, TClosingRun& AClosing,
                                 TNetworkPanelRun* ANetworkRun, TJobPool* ASerialHandshake,
                                 TSerialModuleState& ASerialState, TWindowRecorder& ARecorder, TView AView,
                                 QObject* AParent)
    : QObject(AParent)
    , FTrx(ATrx)
    , FTurns(ATurns)
    , FSets(ASets)
    , FClosing(AClosing)
    , FNetworkRun(ANetworkRun)
    , FSerialHandshake(ASerialHandshake)
    , FSerialState(ASerialState)
    , FRecorder(ARecorder)
    , FView(std::move(AView))
{}

QList<TDevice*> TModuleCommands::Targets() const
{
    // A serial transport without a current module gives an empty list, so the loops over the
    // targets simply do nothing.
    QList<TDevice*> devices;
    if (!FNetworkRun) {
        if (TDevice* module = FTrx.GetCurrentDev())
            devices << module;
        return devices;
    }
    const TDevices& all = FTrx.GetDevices();
    for (int i = 0; i < all.SelectedCount(); ++i)
        devices << all.GetSelectedItem(i);
    return devices;
}

bool TModuleCommands::CanAct() const
{
    return FTrx.GetIsActive() && (!FNetworkRun || FTrx.GetDevices().SelectedCount() > 0);
}

TOutcomeLine TModuleCommands::ForModule(const TDevice& ADev, const TOutcomeLine& AOutcome) const
{
    if (!FNetworkRun)
        return AOutcome;
    // Both markers are filled in one arg call, so a percent marker inside the caption or the
    // outcome text is not replaced in turn.
    return {GetResString(resNetModuleOutcome).arg(TNetworkPanelRun::ModuleCaption(ADev), AOutcome.Text),
            AOutcome.Ok};
}

// --- Turns --------------------------------------------------------------------------------------

void TModuleCommands::TakeTurn(TDevice* ADev, std::function<void(const TEndTurn& AEndTurn)> ACommand)
{
    // Take returns true only when the command was put behind a running one. False means that it
    // has started already or, after closing or for a module no longer in the list, was dropped, so
    // no hint follows.
    if (FTurns.Take(ADev, std::move(ACommand)))
        FView.Hint(GetResString(resPlsWaitMoment) + QStringLiteral(" !"));
}

void TModuleCommands::ReadyThen(TDevice* ADev, const TEndTurn& AEndTurn, std::function<void()> AThen)
{
    // The closing check runs when the module is ready rather than when the command was clicked, as
    // the window may start closing during the handshake. The turn is ended even then, so that what
    // waits for the module to be idle is not held up.
    auto go = [this, AEndTurn, then = std::move(AThen)] {
        if (FClosing.Running() || FbClosed) {
            AEndTurn();
            return;
        }
        then();
    };
    if (!FNetworkRun) {
        go();
        return;
    }
    FNetworkRun->Prepare(ADev, [this, ADev, go = std::move(go)](THandshakeEnd AEnd) {
        FClosing.Readied(ADev, AEnd);
        go();
    });
}

bool TModuleCommands::QueueBusy(TDevice* ADev)
{
    if (ADev->Queue().empty())
        return false;
    FView.Hint(GetResString(resPlsWaitMoment) + QStringLiteral(" !"));
    return true;
}

// --- Config mode --------------------------------------------------------------------------------

void TModuleCommands::EnterConfigMode()
{
    for (TDevice* device : Targets()) {
        TakeTurn(device, [this, device](const TEndTurn& endTurn) {
            if (FNetworkRun) {
                FNetworkRun->Prepare(device, [this, device, endTurn](THandshakeEnd end) {
                    FClosing.Readied(device, end);
                    FView.Outcome(ForModule(*device, ConfigModeOutcome(TakesAtText(end))));
                    endTurn();
                });
                return;
            }
            // Each answer has its own wait, counted from the step before it.
            StartConfigHandshake(
                *FSerialHandshake,
                [this](const QString& AsText) { FTrx.SendStrToDev(FTrx.GetCurrentDev(), AsText); },
                [this, device, endTurn] {
                    FClosing.Entered(device);
                    SerialHandshakeEnded(true);
                    endTurn();
                },
                [this, endTurn] {
                    SerialHandshakeEnded(false);
                    endTurn();
                });
        });
    }
}

void TModuleCommands::SerialHandshakeEnded(bool AbEntered)
{
    FView.Outcome(ConfigModeOutcome(AbEntered));
    FSerialState.HandshakeEnded(AbEntered);
    FView.ConfigModeChanged();
}

void TModuleCommands::LeaveConfigMode()
{
    Send(QStringLiteral("AT+ENTM\r\n"));
    if (!FNetworkRun) {
        FSerialState.LeaveSent();
        FView.ConfigModeChanged();
    }
}

// --- Texts --------------------------------------------------------------------------------------

void TModuleCommands::Send(const QString& AsText)
{
    if (!FTrx.GetIsActive())
        return;
    for (TDevice* device : Targets()) {
        TakeTurn(device, [this, device, AsText](const TEndTurn& endTurn) {
            ReadyThen(device, endTurn, [this, device, AsText, endTurn] {
                const bool leaves =
                    AsText.startsWith(QLatin1String("AT+Z")) || AsText.startsWith(QLatin1String("AT+ENTM"));
                FTrx.SendStrToDev(device, AsText);
                // The next command waits for this one's answer, so that it is not taken for its own;
                // an answer that comes during the pause after the send counts.
                FTurns.EndAtAnswer(device, AsText, [this, device, leaves, endTurn](const QString& AsAnswer) {
                    // A restart or leaving the module answered takes it out of config mode; refused,
                    // or without an answer, it may still be in it.
                    const QString last = AsAnswer.trimmed().section(QRegularExpression("[\r\n]+"), -1);
                    // The text looked at is the answer's final line, so an echo or blank lines
                    // before it do not count: an answer whose lines are AT+ENTM and ERR is taken
                    // as refused. An empty answer is what the turn reports when the wait runs out.
                    if (leaves && !last.isEmpty() && !last.startsWith(QLatin1String("ERR")))
                        FClosing.Left(device);
                    else if (leaves)
                        FClosing.Entered(device);
                    endTurn();
                });
            });
        });
    }
}

void TModuleCommands::SendFreeText(const QString& AsText, const std::function<void()>& AThen)
{
    // Records whether a module got the text at once. If the ticked modules are all busy, or none
    // is ticked, there is no pause to wait for and AThen runs straight away.
    bool sent = false;
    TDevices& devices = FTrx.GetDevices();
    for (int i = 0; i < devices.Count(); ++i) {
        TDevice* device = devices.GetItem(i);
        if (!device->DbChecked())
            continue;
        // Into a command's dialogue the text would be taken for its answer, or a "+++" break it.
        if (!FTurns.Busy(device)) {
            FTrx.SendStrToDev(device, AsText);
            sent = true;
            continue;
        }
        // A busy module gets the text in its own turn, which lasts for the pause after the send;
        // AThen does not wait for it.
        TakeTurn(device, [this, device, AsText](const TEndTurn& endTurn) {
            FTrx.SendStrToDev(device, AsText);
            FTrx.AfterSendPause(endTurn);
        });
    }
    if (sent)
        FTrx.AfterSendPause(AThen);
    else if (AThen)
        AThen();
}

// --- The panel's read and one-key set -----------------------------------------------------------

void TModuleCommands::QueryFirst()
{
    const QList<TDevice*> devices = Targets();
    if (devices.size() > 1)
        FView.Hint(GetResString(resNetQueryFirst)
                       .arg(devices.size())
                       .arg(TNetworkPanelRun::ModuleCaption(*devices.first())));
    if (!devices.isEmpty())
        Query(devices.first());
}

void TModuleCommands::Query(TDevice* ADev)
{
    if (!ADev)
        return;
    TakeTurn(ADev, [this, ADev](const TEndTurn& endTurn) {
        ReadyThen(ADev, endTurn, [this, ADev, endTurn] {
            // Checked when the turn comes, not at the click, as the queue may change while the
            // command waits.
            if (QueueBusy(ADev)) {
                endTurn();
                return;
            }
            const QStringList words = QueuePanelQueries(*ADev);
            // The panel shows this read's answers only: what an earlier read or module left is forgotten.
            if (!ADev->Queue().empty())
                FView.ReadQueued();
            FRecorder.BeginQuery(*ADev, words);
            // If no query was queued the turn ends at once; otherwise it lasts until the module's
            // queue has run empty.
            FTurns.EndAtEmptyQueue(ADev, endTurn);
        });
    });
}

void TModuleCommands::OneKeySet(const TSets& ASets)
{
    if (!FTrx.GetIsActive())
        return;
    if (ASets.isEmpty()) {
        // A restart alone would tell the module nothing, and "all set" would be untrue.
        FView.Outcome({GetResString(resSetNothing), false});
        return;
    }
    QStringList words;
    for (const auto& set : ASets)
        words << set.first;
    for (TDevice* device : Targets()) {
        TakeTurn(device, [this, device, ASets, words](const TEndTurn& endTurn) {
            ReadyThen(device, endTurn, [this, device, ASets, words, endTurn] {
                if (QueueBusy(device)) {
                    endTurn();
                    return;
                }
                // The orders are queued while the argument is worked out, before the recorder
                // begins the set. FSets begins last, so its end function, which may write to the
                // recorder, finds the record already begun.
                FRecorder.BeginSet(*device, QueueOneKeySet(*device, ASets));
                FSets.Begin(device, words,
                            [this, device, endTurn](TOneKeySets::TEnd end, const QString& text) {
                                FView.Outcome(ForModule(*device, OneKeySetOutcome(end, text)));
                                if (const QString note = UnsettledNote(end); !note.isEmpty())
                                    FRecorder.EndUnsettled(*device, note);
                                FClosing.SetEnded(device, end);
                                // Last, so that the outcome is shown and the closing run informed
                                // before the module's next command can start.
                                endTurn();
                            });
            });
        });
    }
}

// --- Closing ------------------------------------------------------------------------------------

bool TModuleCommands::CloseRequested(std::function<void()> AOnLeft)
{
    if (FbClosed)
        return true;
    // A second request while the first is still being worked off neither starts another run nor
    // replaces the first AOnLeft.
    if (FClosing.Running())
        return false;
    // Drops the waiting commands and refuses new ones before the closing run starts; a command
    // already running goes on and ends its turn itself.
    FTurns.Close();
    const bool waiting = FClosing.Start([this, onLeft = std::move(AOnLeft)] {
        FbClosed = true;
        onLeft();
    });
    if (!waiting) {
        FbClosed = true;
        return true;
    }
    FView.Hint(GetResString(resClosingStopsSets));
    return false;
}

// --- Replies ------------------------------------------------------------------------------------

void TModuleCommands::QueryReplied(TDevice* ADev, const TQueryOrder& AOrder)
{
    // A status may give no line for the view; the recorder is told of the reply in either case.
    if (const auto outcome = ReplyOutcome(rkQuery, AOrder.OrderStatus(), ADev->DsMac(), AOrder.sCmdWord()))
        FView.Outcome(*outcome);
    FRecorder.Outcome(*ADev, AOrder.sCmdWord(), AOrder.OrderStatus(), AOrder.Params().sParamsQueried());
}

void TModuleCommands::SetReplied(TDevice* ADev, const TOrder& AOrder)
{
    const QString word = SetReplyWord(AOrder);
    const TOrderStatus status = AOrder.OrderStatus();
    const std::optional<TOutcomeLine> outcome = ReplyOutcome(rkSet, status, ADev->DsMac(), word);
    // A reply without an outcome line goes no further: the recorder, the serial state, the running
    // set and the closing run do not see it.
    if (!outcome)
        return;
    FView.Outcome(*outcome);
    FRecorder.Outcome(*ADev, word, status, QString());
    if (!FNetworkRun) {
        FSerialState.OrderOutcome(word, status);
        FView.ConfigModeChanged();
    }
    // Comes after the line for the order itself, so that if this reply ends the set, the set's own
    // outcome is shown after it.
    FSets.Outcome(ADev, word, status);
    FClosing.Outcome(ADev, word, status);
}
