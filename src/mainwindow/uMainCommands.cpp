// The main window's commands to the module (config mode, version, node ID, restart, factory
// restore, free send, parameter read, port open and close) and the parameter panel's traffic.
#include "uAtLineEnd.h"
#include "uConfigHandshake.h"
#include "uDropDownPanel.h"
#include "uJobPool.h"
#include "uLoraPanel.h"
#include "uMain.h"
#include "uMainRes.h"
#include "uRichEditCtrl.h"
#include "uSendIntf.h"

#include <QAction>
#include <QApplication>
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
        [this] { FMainLog->AddOk(QStringLiteral("Enter config mode Succeed   (^_^) ")); },
        [this] { FMainLog->AddWarn(QStringLiteral("Enter config mode Failure!   T_T ")); });
    ActionEnCfg->setEnabled(FISend && FISend->GetIsActive());
}

void TfrmMain::ActionEntmExecute()
{
    if (FISend)
        FISend->SendStrToDev(FISend->GetCurrentDev(), QStringLiteral("AT+ENTM\r\n"));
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
    if (answer == QMessageBox::Yes)
        FISend->SendStrToDev(FISend->GetCurrentDev(), QStringLiteral("AT+RELD\r\n"));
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

    QWidget* focused = QApplication::focusWidget();
    if (focused != cxRichEditSend && focused != cxButton9)
        return;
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
    if (FISend && FISend->SetIsActive(true))
        UpdateActions();
    else
        ShowSerialSettings();
}

void TfrmMain::ActionUartCloseExecute()
{
    if (!FISend || !FISend->SetIsActive(false))
        return;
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
        FMainLog->AddWarn(line.arg(GetResString(failure), mac, word));
        break;
    case osSuccess:
        FMainLog->AddOk(line.arg(GetResString(success), mac, word));
        break;
    case osRequestTimedOut:
        FMainLog->AddWarn(line.arg(GetResString(resRequestTimedOut), mac, word));
        break;
    default:
        break;
    }
}

void TfrmMain::DoRcvQuery(TDevice* device, TQueryOrder* order)
{
    LogOutcome(order, resQuerySuccess, resQueryFail, device->DsMac(), order->sCmdWord());
    loraPanel->FillFromQuery(order->sCmdWord(), order->Params().sParamsQueried());
}

void TfrmMain::DoRcvSave(TDevice* device, TOrder* order)
{
    // Set orders and the restart order come here; both carry their command word.
    const QString word = order->OrderClass() == ocSaveOrder ? static_cast<TSaveOrder*>(order)->sCmdWord()
                                                            : static_cast<TManagerOrder*>(order)->sCmdWord();
    LogOutcome(order, resSetSuccess, resSetFail, device->DsMac(), word);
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
    for (const TLoraPanel::TSetText& set : loraPanel->OneKeySetTexts())
        orders.AddSave(set.first, set.second);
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
}
