// The main window's commands to the module (config mode, version, node ID, restart, factory
// restore, free send, parameter read, port open and close) and the parameter panel's traffic.
#include "uAtLineEnd.h"
#include "uConfigHandshake.h"
#include "uConnectionStatus.h"
#include "uDropDownPanel.h"
#include "uJobPool.h"
#include "uLoraPanel.h"
#include "uMain.h"
#include "uWindowRecorder.h"
#include "uMainRes.h"
#include "uPortDiagnosis.h"
#include "uRichEditCtrl.h"
#include "uSendIntf.h"
#include "uUartTrx.h"

#include <QAction>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>

namespace {

const char* const RestartWord = "Z";

} // namespace

void TfrmMain::UpdateActions()
{
    const bool active = FISend && FISend->GetIsActive();
    for (QAction* action : {ActionEnCfg, ActionEntm, ActionUartQuery})
        action->setEnabled(active);
    QAction* next = active ? ActionUartClose : ActionUartOpen;
    if (dxBarLargeButtonUartSwitch->defaultAction() != next) {
        QMenu* settings = dxBarLargeButtonUartSwitch->menu();
        dxBarLargeButtonUartSwitch->setDefaultAction(next);
        dxBarLargeButtonUartSwitch->setMenu(settings);
    }
    if (serialTrx)
        connectionStatus->SetPort(portLost ? TConnectionStatus::psLost
                                  : active ? TConnectionStatus::psOpen
                                           : TConnectionStatus::psClosed,
                                  serialTrx->Comm().ComName());
}

void TfrmMain::SerialPortLost()
{
    // The port is gone: what the button offers next is to open it again.
    portLost = true;
    if (FISend)
        FISend->SetIsActive(false);
    connectionStatus->SetConfigMode(TConnectionStatus::csUnknown);
    UpdateActions();
}

void TfrmMain::ShowOutcome(const QString& text, bool ok)
{
    if (ok)
        FMainLog->AddOk(text);
    else
        FMainLog->AddWarn(text);
    connectionStatus->SetOutcome(text.trimmed());
}

// --- Config mode --------------------------------------------------------------------------------

void TfrmMain::ActionEnCfgExecute()
{
    ActionEnCfg->setEnabled(false);
    // A new click ends any unfinished handshake: the time-out runs from this click.
    StartConfigHandshake(
        *jobPool,
        [this](const QString& AsText) {
            if (FISend)
                FISend->SendStrToDev(FISend->GetCurrentDev(), AsText);
        },
        [this] {
            ShowOutcome(QStringLiteral("Enter config mode Succeed   (^_^) "), true);
            connectionStatus->SetConfigMode(TConnectionStatus::csEntered);
        },
        [this] {
            ShowOutcome(QStringLiteral("Enter config mode Failure!   T_T "), false);
            connectionStatus->SetConfigMode(TConnectionStatus::csFailed);
        });
    ActionEnCfg->setEnabled(FISend && FISend->GetIsActive());
}

void TfrmMain::ActionEntmExecute()
{
    if (!FISend)
        return;
    FISend->SendStrToDev(FISend->GetCurrentDev(), QStringLiteral("AT+ENTM\r\n"));
    connectionStatus->SetConfigMode(TConnectionStatus::csLeft);
}

// --- Module buttons -----------------------------------------------------------------------------

void TfrmMain::SendToCurrentDev(const QString& text)
{
    if (FISend && FISend->GetIsActive())
        FISend->SendStrToDev(FISend->GetCurrentDev(), text);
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
    FISend->SendStrToDev(FISend->GetCurrentDev(), QStringLiteral("AT+RELD\r\n"));
    // The module now holds its factory values, which nobody has read yet.
    loraPanel->ForgetValues();
}

// --- Free send ----------------------------------------------------------------------------------

void TfrmMain::ActionSendExecute()
{
    ActionSend->setEnabled(false);
    cxRichEditSend->setReadOnly(true);
    const auto restore = qScopeGuard([this] {
        ActionSend->setEnabled(true);
        cxRichEditSend->setReadOnly(false);
    });
    if (FISend)
        FISend->SendStrToDevs(WithAtLineEnd(cxRichEditSend->toPlainText()));
}

// --- Parameter read and the serial port ---------------------------------------------------------

void TfrmMain::ActionUartQueryExecute()
{
    ActionUartQuery->setEnabled(false);
    if (FISend)
        QueryDevParams(FISend->GetCurrentDev());
    UpdateActions();
}

void TfrmMain::ActionUartOpenExecute()
{
    ApplyUartParams();
    portLost = false;
    connectionStatus->SetConfigMode(TConnectionStatus::csUnknown);
    if (FISend && FISend->SetIsActive(true)) {
        UpdateActions();
        return;
    }
    if (serialTrx)
        ShowOutcome(DiagnosePortOpenFailure(serialTrx->Comm().ComName()), false);
    UpdateActions();
    ShowSerialSettings();
}

void TfrmMain::ActionUartCloseExecute()
{
    if (!FISend || !FISend->SetIsActive(false))
        return;
    portLost = false;
    connectionStatus->SetConfigMode(TConnectionStatus::csUnknown);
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

void TfrmMain::LogOutcome(const TOrder* order, const TResString& success, const TResString& failure,
                          const QString& mac, const QString& word)
{
    const QString line = QStringLiteral("%1-%2-[%3]");
    switch (order->OrderStatus()) {
    case osFailure:
        ShowOutcome(line.arg(GetResString(failure), mac, word), false);
        break;
    case osSuccess:
        ShowOutcome(line.arg(GetResString(success), mac, word), true);
        break;
    case osRequestTimedOut:
        ShowOutcome(line.arg(GetResString(resRequestTimedOut), mac, word), false);
        break;
    default:
        break;
    }
}

void TfrmMain::DoRcvQuery(TDevice* device, TQueryOrder* order)
{
    LogOutcome(order, resQuerySuccess, resQueryFail, device->DsMac(), order->sCmdWord());
    FRecorder->Outcome(*device, order->sCmdWord(), order->OrderStatus(), order->Params().sParamsQueried());
    // A word that failed keeps showing unknown: the text an earlier answer left is no reading of now.
    if (order->OrderStatus() == osSuccess)
        loraPanel->FillFromQuery(order->sCmdWord(), order->Params().sParamsQueried());
}

void TfrmMain::DoRcvSave(TDevice* device, TOrder* order)
{
    // Set orders and the restart order come here; both carry their command word.
    const QString word = order->OrderClass() == ocSaveOrder ? static_cast<TSaveOrder*>(order)->sCmdWord()
                                                            : static_cast<TManagerOrder*>(order)->sCmdWord();
    LogOutcome(order, resSetSuccess, resSetFail, device->DsMac(), word);
    const TOrderStatus status = order->OrderStatus();
    if (status != osSuccess && status != osFailure && status != osRequestTimedOut)
        return;
    FRecorder->Outcome(*device, word, status, QString());
    // A restarted module runs with its new values, out of config mode.
    if (status == osSuccess && word == QLatin1String(RestartWord))
        connectionStatus->SetConfigMode(TConnectionStatus::csLeft);
    const std::optional<TOneKeySetRun::TStop> stop = oneKeySetRun.Outcome(word, status == osSuccess);
    if (stop) {
        const auto list = [](const QStringList& words) {
            return words.isEmpty() ? QStringLiteral("-") : words.join(QStringLiteral(", "));
        };
        ShowOutcome(GetResString(resOneKeySetStopped).arg(list(stop->Written), list(stop->NotWritten)),
                    false);
    }
}

void TfrmMain::btnSetClick()
{
    if (!FISend || !FISend->GetIsActive())
        return;
    TDevice* device = FISend->GetCurrentDev();
    // Queued orders are only referred to by the queue: removing them from the list now would
    // leave the queue pointing at freed orders.
    if (!device || QueueBusy(device))
        return;
    TOrders& orders = device->Orders();
    orders.RemoveAll(ocSaveOrder);
    QStringList words;
    for (const TLoraPanel::TSetText& set : loraPanel->OneKeySetTexts()) {
        orders.AddSave(set.first, set.second);
        words << set.first;
    }
    oneKeySetRun.Start(words);
    for (int i = 0; i < orders.Count(); ++i) {
        TOrder* order = orders.Items(i);
        if (order->OrderClass() != ocSaveOrder)
            continue;
        order->SetOrderStatus(osUnExecuted);
        device->Queue().push_back(order);
    }
    TManagerOrder* restart = orders.FindManagerCmd(QLatin1String(RestartWord));
    if (!restart)
        restart = orders.AddManager(QLatin1String(RestartWord));
    restart->SetOrderStatus(osUnExecuted);
    device->Queue().push_back(restart);
    QList<QPair<QString, QString>> sets = loraPanel->OneKeySetTexts();
    sets.append({QLatin1String(RestartWord), QString()});
    FRecorder->BeginSet(*device, sets);
}
