// The main window's commands to the module (config mode, version, node ID, restart, factory
// restore, free send, parameter read, port open and close) and the parameter panel's traffic.
#include "uAtLineEnd.h"
#include "uClosingRun.h"
#include "uCommandOutcome.h"
#include "uConfigHandshake.h"
#include "uConnectionStatus.h"
#include "uDropDownPanel.h"
#include "uJobPool.h"
#include "uKeepFocus.h"
#include "uLoraPanel.h"
#include "uMain.h"
#include "uMainRes.h"
#include "uModuleTurns.h"
#include "uNetworkPanelRun.h"
#include "uOneKeySets.h"
#include "uPanelOrders.h"
#include "uPortDiagnosis.h"
#include "uRichEditCtrl.h"
#include "uSendIntf.h"
#include "uSerialModuleState.h"
#include "uUartTrx.h"
#include "uWindowRecorder.h"

#include <QAction>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>

void TfrmMain::UpdateActions()
{
    const bool active = FISend && FISend->GetIsActive();
    // The serial module is always there; in network mode a command needs a selected module.
    const bool canAct = active && (!FNetworkRun || FISend->GetDevices().SelectedCount() > 0);
    for (QAction* action : {ActionEnCfg, ActionEntm, ActionUartQuery})
        action->setEnabled(canAct);
    if (FNetworkRun)
        for (QPushButton* button : {ButtonVer, ButtonID, ButtonRestart, ButtonRecover, ButtonOneKeySet})
            button->setEnabled(canAct);
    QAction* next = active ? ActionUartClose : ActionUartOpen;
    if (dxBarLargeButtonUartSwitch->defaultAction() != next) {
        QMenu* settings = dxBarLargeButtonUartSwitch->menu();
        dxBarLargeButtonUartSwitch->setDefaultAction(next);
        dxBarLargeButtonUartSwitch->setMenu(settings);
    }
    if (FSerialTrx)
        ConnectionStatus->SetPort(FSerialState.Port(active), FSerialTrx->Comm().ComName());
}

void TfrmMain::SerialPortLost()
{
    // The port is gone: what the button offers next is to open it again.
    FSerialState.PortLost();
    if (FISend)
        FISend->SetIsActive(false);
    ShowConfigMode();
    UpdateActions();
}

void TfrmMain::ShowConfigMode()
{
    ConnectionStatus->SetConfigMode(FSerialState.ConfigMode());
}

void TfrmMain::ShowOutcome(const QString& text, bool ok)
{
    if (ok)
        FMainLog->AddOk(text);
    else
        FMainLog->AddWarn(text);
    ConnectionStatus->SetOutcome(text.trimmed());
}

void TfrmMain::ShowOutcome(const TOutcomeLine& AOutcome)
{
    ShowOutcome(AOutcome.Text, AOutcome.Ok);
}

void TfrmMain::ShowModuleOutcome(const TDevice& ADev, const TOutcomeLine& AOutcome)
{
    ShowOutcome(ModuleLine(ADev, AOutcome.Text), AOutcome.Ok);
}

// --- Turns of the module commands ---------------------------------------------------------------

void TfrmMain::TakeTurn(TDevice* device, std::function<void(const std::function<void()>& endTurn)> command)
{
    if (FTurns->Take(device, std::move(command)))
        FMainLog->AddHint(GetResString(resPlsWaitMoment) + QStringLiteral(" !"));
}

void TfrmMain::ReadyThen(TDevice* device, const std::function<void()>& endTurn, std::function<void()> then)
{
    auto go = [this, endTurn, then = std::move(then)] {
        if (FClosingRun->Running() || FbModulesLeft) {
            endTurn();
            return;
        }
        then();
    };
    if (!FNetworkRun) {
        go();
        return;
    }
    FNetworkRun->Prepare(device, [this, device, go = std::move(go)](THandshakeEnd end) {
        FClosingRun->Readied(device, end);
        go();
    });
}

QString TfrmMain::ModuleLine(const TDevice& device, const QString& text) const
{
    if (!FNetworkRun)
        return text;
    return GetResString(resNetModuleOutcome).arg(TNetworkPanelRun::ModuleCaption(device), text);
}

// --- Config mode --------------------------------------------------------------------------------

void TfrmMain::ActionEnCfgExecute()
{
    const TKeepFocus keepFocus;
    ActionEnCfg->setEnabled(false);
    for (TDevice* device : TargetDevs()) {
        TakeTurn(device, [this, device](const std::function<void()>& endTurn) {
            if (FNetworkRun) {
                FNetworkRun->Prepare(device, [this, device, endTurn](THandshakeEnd end) {
                    FClosingRun->Readied(device, end);
                    ShowModuleOutcome(*device, ConfigModeOutcome(TakesAtText(end)));
                    endTurn();
                });
                return;
            }
            // Each answer has its own wait, counted from the step before it.
            StartConfigHandshake(
                *FSerialHandshake,
                [this](const QString& AsText) {
                    if (FISend)
                        FISend->SendStrToDev(FISend->GetCurrentDev(), AsText);
                },
                [this, device, endTurn] {
                    FClosingRun->Entered(device);
                    SerialHandshakeEnded(true);
                    endTurn();
                },
                [this, endTurn] {
                    SerialHandshakeEnded(false);
                    endTurn();
                });
        });
    }
    UpdateActions();
}

void TfrmMain::SerialHandshakeEnded(bool entered)
{
    ShowOutcome(ConfigModeOutcome(entered));
    FSerialState.HandshakeEnded(entered);
    ShowConfigMode();
}

void TfrmMain::ActionEntmExecute()
{
    if (!FISend)
        return;
    SendToTargetDevs(QStringLiteral("AT+ENTM\r\n"));
    if (!FNetworkRun) {
        FSerialState.LeaveSent();
        ShowConfigMode();
    }
}

// --- Module buttons -----------------------------------------------------------------------------

void TfrmMain::SendToTargetDevs(const QString& text)
{
    if (!FISend || !FISend->GetIsActive())
        return;
    for (TDevice* device : TargetDevs()) {
        TakeTurn(device, [this, device, text](const std::function<void()>& endTurn) {
            ReadyThen(device, endTurn, [this, device, text, endTurn] {
                // After a restart or leaving, the module is no longer known to be in config mode.
                if (text.startsWith(QLatin1String("AT+Z")) || text.startsWith(QLatin1String("AT+ENTM")))
                    FClosingRun->Left(device);
                FISend->SendStrToDev(device, text);
                // The next command waits for this one's answer, so that it is not taken for its own.
                FTurns->EndAtAnswer(device, endTurn);
            });
        });
    }
}

void TfrmMain::ButtonRecoverClick()
{
    if (!FISend || !FISend->GetIsActive())
        return;
    const auto answer =
        QMessageBox::question(this, GetResString(resInformationtitle), GetResString(resInformationText),
                              QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    SendToTargetDevs(QStringLiteral("AT+RELD\r\n"));
    // The module now holds its factory values, which nobody has read yet.
    LoraPanel->ForgetValues();
}

// --- Free send ----------------------------------------------------------------------------------

void TfrmMain::ActionSendExecute()
{
    const TKeepFocus keepFocus;
    ActionSend->setEnabled(false);
    cxRichEditSend->setReadOnly(true);
    const auto restore = qScopeGuard([this] {
        ActionSend->setEnabled(true);
        cxRichEditSend->setReadOnly(false);
    });
    SendFreeText(WithAtLineEnd(cxRichEditSend->toPlainText()));
}

void TfrmMain::SendFreeText(const QString& text)
{
    if (!FISend)
        return;
    TDevices& devices = FISend->GetDevices();
    for (int i = 0; i < devices.Count(); ++i) {
        TDevice* device = devices.GetItem(i);
        if (!device->DbChecked())
            continue;
        // Into a command's dialogue the text would be taken for its answer, or a "+++" break it.
        if (!FTurns->Busy(device)) {
            FISend->SendStrToDev(device, text);
            continue;
        }
        TakeTurn(device, [this, device, text](const std::function<void()>& endTurn) {
            FISend->SendStrToDev(device, text);
            endTurn();
        });
    }
}

// --- Parameter read and the serial port ---------------------------------------------------------

void TfrmMain::ActionUartQueryExecute()
{
    const TKeepFocus keepFocus;
    ActionUartQuery->setEnabled(false);
    const QList<TDevice*> devices = TargetDevs();
    // The panel shows one module.
    if (devices.size() > 1)
        FMainLog->AddHint(GetResString(resNetQueryFirst)
                              .arg(devices.size())
                              .arg(TNetworkPanelRun::ModuleCaption(*devices.first())));
    if (!devices.isEmpty())
        QueryDevParams(devices.first());
    UpdateActions();
}

void TfrmMain::ActionUartOpenExecute()
{
    ApplyUartParams();
    FSerialState.PortReset();
    ShowConfigMode();
    if (FISend && FISend->SetIsActive(true)) {
        UpdateActions();
        return;
    }
    if (FSerialTrx)
        ShowOutcome(DiagnosePortOpenFailure(FSerialTrx->Comm().ComName()), false);
    UpdateActions();
    ShowSerialSettings();
}

void TfrmMain::ActionUartCloseExecute()
{
    if (!FISend || !FISend->SetIsActive(false))
        return;
    FSerialState.PortReset();
    ShowConfigMode();
    UpdateActions();
    ShowSerialSettings();
}

void TfrmMain::ShowSerialSettings()
{
    // Opened without a nested event loop, so the handler returns while the user corrects settings.
    QToolButton* button = dxBarLargeButtonUartSwitch;
    button->menu()->popup(button->mapToGlobal(QPoint(0, button->height())));
}

// --- Parameter panel ----------------------------------------------------------------------------

void TfrmMain::DoRcvQuery(TDevice* device, TQueryOrder* order)
{
    if (const auto outcome = ReplyOutcome(rkQuery, order->OrderStatus(), device->DsMac(), order->sCmdWord()))
        ShowOutcome(*outcome);
    FRecorder->Outcome(*device, order->sCmdWord(), order->OrderStatus(), order->Params().sParamsQueried());
    // A word that failed keeps showing unknown: the text an earlier answer left is no reading of now.
    if (order->OrderStatus() == osSuccess)
        LoraPanel->FillFromQuery(order->sCmdWord(), order->Params().sParamsQueried());
}

void TfrmMain::DoRcvSave(TDevice* device, TOrder* order)
{
    // Set orders and management orders (the restart, leaving config mode) come here; each carries
    // its command word.
    const QString word = SetReplyWord(*order);
    const TOrderStatus status = order->OrderStatus();
    const std::optional<TOutcomeLine> outcome = ReplyOutcome(rkSet, status, device->DsMac(), word);
    if (!outcome)
        return;
    ShowOutcome(*outcome);
    FRecorder->Outcome(*device, word, status, QString());
    if (!FNetworkRun) {
        FSerialState.OrderOutcome(word, status);
        ShowConfigMode();
    }
    FOneKeySets->Outcome(device, word, status);
    FClosingRun->Outcome(device, word, status);
}

void TfrmMain::ButtonOneKeySetClick()
{
    if (!FISend || !FISend->GetIsActive())
        return;
    const QList<QPair<QString, QString>> sets = LoraPanel->OneKeySetTexts();
    if (sets.isEmpty()) {
        // A restart alone would tell the module nothing, and "all set" would be untrue.
        ShowOutcome(GetResString(resSetNothing), false);
        return;
    }
    QStringList words;
    for (const auto& set : sets)
        words << set.first;
    for (TDevice* device : TargetDevs()) {
        TakeTurn(device, [this, device, sets, words](const std::function<void()>& endTurn) {
            ReadyThen(device, endTurn, [this, device, sets, words, endTurn] {
                // Queued orders are only referred to by the queue: removing them from the list now
                // would leave the queue pointing at freed orders.
                if (QueueBusy(device)) {
                    endTurn();
                    return;
                }
                FRecorder->BeginSet(*device, QueueOneKeySet(*device, sets));
                FOneKeySets->Begin(device, words,
                                   [this, device, endTurn](TOneKeySets::TEnd end, const QString& text) {
                                       ShowModuleOutcome(*device, OneKeySetOutcome(end, text));
                                       if (const QString note = UnsettledNote(end); !note.isEmpty())
                                           FRecorder->EndUnsettled(*device, note);
                                       FClosingRun->SetEnded(device, end);
                                       endTurn();
                                   });
            });
        });
    }
}
