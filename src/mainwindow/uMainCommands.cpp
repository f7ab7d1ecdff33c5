// The main window's commands to the module (config mode, version, node ID, restart, factory
// restore, free send, parameter read, port open and close) and the parameter panel's traffic: the
// handlers hand them to the transport's module commands and show what those tell.
#include "uAtLineEnd.h"
#include "uCommandOutcome.h"
#include "uConnectionStatus.h"
#include "uDropDownPanel.h"
#include "uKeepFocus.h"
#include "uLoraPanel.h"
#include "uMain.h"
#include "uMainRes.h"
#include "uModuleCommands.h"
#include "uPortDiagnosis.h"
#include "uRichEditCtrl.h"
#include "uSendIntf.h"
#include "uSerialModuleState.h"
#include "uUartTrx.h"

#include <QAction>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

void TfrmMain::UpdateActions()
{
    const bool active = FISend && FISend->GetIsActive();
    const bool canAct = FCommands && FCommands->CanAct();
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

void TfrmMain::ShowOutcome(const TOutcomeLine& AOutcome)
{
    if (AOutcome.Ok)
        FMainLog->AddOk(AOutcome.Text);
    else
        FMainLog->AddWarn(AOutcome.Text);
    ConnectionStatus->SetOutcome(AOutcome.Text.trimmed());
}

// --- Config mode and the module buttons ---------------------------------------------------------

void TfrmMain::ActionEnCfgExecute()
{
    const TKeepFocus keepFocus;
    ActionEnCfg->setEnabled(false);
    if (FCommands)
        FCommands->EnterConfigMode();
    UpdateActions();
}

void TfrmMain::ActionEntmExecute()
{
    if (FCommands)
        FCommands->LeaveConfigMode();
}

void TfrmMain::SendToTargetDevs(const QString& text)
{
    if (FCommands)
        FCommands->Send(text);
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
    // A press during the pause after an earlier send goes out once that pause has passed: the
    // button stays as it is and keeps the focus, so a second press repeats the send.
    if (!FISend)
        return;
    ISend* transport = FISend;
    transport->AfterSendPause([this, transport, text = WithAtLineEnd(cxRichEditSend->toPlainText())] {
        if (FISend == transport)
            SendFreeText(text, {});
    });
}

void TfrmMain::SendFreeText(const QString& text, const std::function<void()>& then)
{
    if (FCommands)
        FCommands->SendFreeText(text, then);
    else if (then)
        then();
}

// --- Parameter read and the serial port ---------------------------------------------------------

void TfrmMain::ActionUartQueryExecute()
{
    const TKeepFocus keepFocus;
    ActionUartQuery->setEnabled(false);
    if (FCommands)
        FCommands->QueryFirst();
    UpdateActions();
}

void TfrmMain::QueryDevParams(TDevice* device)
{
    if (FCommands)
        FCommands->Query(device);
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
        ShowOutcome({DiagnosePortOpenFailure(FSerialTrx->Comm().ComName()), false});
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
    // Opens at the button's lower left corner. The menu pointer is used without a test, so the
    // button must already have its menu, which UpdateActions preserves when it swaps actions.
    button->menu()->popup(button->mapToGlobal(QPoint(0, button->height())));
}

// --- Parameter panel ----------------------------------------------------------------------------

void TfrmMain::DoRcvQuery(TDevice* device, TQueryOrder* order)
{
    FCommands->QueryReplied(device, *order);
    // A word that failed keeps showing unknown: the text an earlier answer left is no reading of now.
    if (order->OrderStatus() == osSuccess)
        LoraPanel->FillFromQuery(order->sCmdWord(), order->Params().sParamsQueried());
}

void TfrmMain::DoRcvSave(TDevice* device, TOrder* order)
{
    // Set orders and management orders (the restart, leaving config mode) come here.
    FCommands->SetReplied(device, *order);
}

void TfrmMain::ButtonOneKeySetClick()
{
    if (FCommands)
        FCommands->OneKeySet(LoraPanel->OneKeySetTexts());
}
