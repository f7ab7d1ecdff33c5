// The main window's connection modes, settings hand-over and network device list.
#include "uClosingRun.h"
#include "uCommandOutcome.h"
#include "uConnectionParams.h"
#include "uConnectionStatus.h"
#include "uDevRenova.h"
#include "uDeviceListBox.h"
#include "uGroupSeparators.h"
#include "uImportPanel.h"
#include "uJobPool.h"
#include "uKeepFocus.h"
#include "uLogBox.h"
#include "uLoraPanel.h"
#include "uMain.h"
#include "uMainRes.h"
#include "uModuleCommands.h"
#include "uModuleTurns.h"
#include "uNamedValueComboBox.h"
#include "uNetUpgrade.h"
#include "uNetworkPanelRun.h"
#include "uOneKeySets.h"
#include "uOrder.h"
#include "uPaneSplitter.h"
#include "uPanelOrders.h"
#include "uPluginHost.h"
#include "uRichEditCtrl.h"
#include "uSettings.h"
#include "uUartTrx.h"
#include "uUdpTrx.h"
#include "uUpgradeVersion.h"
#include "uWindowRecorder.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <memory>

namespace {

constexpr int SearchWaitMs = 500;

} // namespace

void TfrmMain::ActionUseUartExecute()
{
    EnterConnectionMode(false);
}

void TfrmMain::ActionUseUdpExecute()
{
    EnterConnectionMode(true);
}

void TfrmMain::EnterConnectionMode(bool network)
{
    ActionUseUart->setEnabled(false);
    ActionUseUdp->setEnabled(false);

    if (FISend && FISend->GetIsActive())
        FISend->SetIsActive(false);
    TTrx* transport = nullptr;
    FSerialTrx = nullptr;
    FNetworkRun = nullptr;
    FSerialState.PortReset();
    FSerialHandshake = nullptr;
    if (network) {
        transport = new TUdpTrx(this);
        FNetworkRun = new TNetworkPanelRun(*transport, transport);
    } else {
        FSerialTrx = new TUartTrx(this);
        FSerialHandshake = new TJobPool(FSerialTrx);
        connect(FSerialTrx, &TUartTrx::NamedSignal, FSerialHandshake, &TJobPool::Signal);
        connect(&FSerialTrx->Comm(), &TCommCtrl::Lost, this, &TfrmMain::SerialPortLost);
        transport = FSerialTrx;
    }
    FTurns = new TModuleTurns(*transport, transport);
    FOneKeySets = new TOneKeySets(*transport, transport);
    FClosingRun = new TClosingRun(
        *transport, *FOneKeySets, *FTurns,
        [this](TDevice* device, const QString& text, bool ok) {
            ShowOutcome(FCommands->ForModule(*device, {text, ok}));
        },
        transport);
    TModuleCommands::TView view;
    view.Hint = [this](const QString& text) { FMainLog->AddHint(text); };
    view.Outcome = [this](const TOutcomeLine& outcome) { ShowOutcome(outcome); };
    view.ConfigModeChanged = [this] { ShowConfigMode(); };
    view.ReadQueued = [this] { LoraPanel->ForgetValues(); };
    FCommands = new TModuleCommands(*transport, *FTurns, *FOneKeySets, *FClosingRun, FNetworkRun,
                                    FSerialHandshake, FSerialState, *FRecorder, std::move(view), transport);
    ShowConfigMode();
    ConnectionStatus->SetSerialMode(!network);
    FISend = transport;
    FISend->CreatLogCtrl(cxRichEditLog->sink());

    if (network)
        FISend->RegisterOnNewDev([this](TDevice* device) { DoNewDev(device); });
    FISend->RegisterOnRcvQuery([this](TDevice* device, TQueryOrder* order) { DoRcvQuery(device, order); });
    FISend->RegisterOnRcvSave([this](TDevice* device, TOrder* order) { DoRcvSave(device, order); });
    FISend->RegisterOnRcvStr([this](TDevice* device, const QString& text) {
        // The handshake's answers are no answer to the orders that follow them.
        if (FNetworkRun && FNetworkRun->TextArrived(device, text))
            FTurns->HandshakeTextArrived(device);
        else
            FTurns->TextArrived(device, text);
        FPlugins->DoRcvStr(device, text);
    });

    if (!network)
        AddPanelQueries(FISend->GetCurrentDev()->Orders());

    ShowConnectionMode(network);
    cxGroupBoxDevs->SetDevices(&FISend->GetDevices());
    if (network)
        ApplySearchParams();
    else
        ApplyUartParams();

    ActionUseUart->setEnabled(true);
    ActionUseUdp->setEnabled(true);
    UpdateActions();
}

void TfrmMain::ShowConnectionMode(bool network)
{
    ActionSetCare->setVisible(false);
    ActionUiDebug->setVisible(false);
    ActionParamsIE->setVisible(false);
    ActionParamsIE->setChecked(false);
    ActionSoftCfg->setVisible(false);

    MainSplitter->SetPaneVisible(MainSplitter->indexOf(cxGroupBoxDevs), network);
    ActionSearch->setVisible(network);

    // The module buttons always act on the serial module; in network mode on the selected devices,
    // and entering it starts with none selected.
    ModuleToolBar->setVisible(!network);
    ActionUartOpen->setVisible(!network);
    ActionUartClose->setVisible(!network);
    PortSwitchItem->setVisible(!network);
    ShowGroupSeparators();
}

void TfrmMain::ShowGroupSeparators()
{
    QList<TBarItem> items;
    QList<QAction*> separators;
    for (QAction* item : MainToolBar->actions()) {
        items.append({item->isSeparator(), item->isVisible()});
        if (item->isSeparator())
            separators << item;
    }
    const QList<bool> shown = SeparatorsShown(items);
    for (qsizetype i = 0; i < separators.size(); ++i)
        separators[i]->setVisible(shown[i]);
}

void TfrmMain::ApplyUartParams()
{
    if (!FISend)
        return;
    const TrOpenCom params =
        SerialParamsOf({dxBarComboCommName->currentText(), dxBarComboBaud->currentText(),
                        dxBarComboParity->currentText(), dxBarComboByteSize->CurrentValue(),
                        dxBarComboStopBits->CurrentValue(), dxBarComboFC->currentText()});
    FISend->SetTrxParam(params);
    ConnectionStatus->SetSettings(QStringLiteral("%1, %2, %3, %4, %5")
                                      .arg(params.BaudRate)
                                      .arg(dxBarComboByteSize->currentText(), dxBarComboParity->currentText(),
                                           dxBarComboStopBits->currentText(), dxBarComboFC->currentText()));
}

void TfrmMain::ApplySearchParams()
{
    const TrUdpTrxParam params = SearchParamsOf(dxBarEditSearchWord->text(), dxBarEditSearchPort->text());
    IniSearch->SearchWord = params._sSearchWord;
    IniSearch->SearchPort = params._iSearchPort;
    ConnectionStatus->SetSettings(QStringLiteral("UDP %1").arg(params._iSearchPort));
    if (FISend)
        FISend->SetTrxParam(params);
}

void TfrmMain::ActionSearchExecute()
{
    // The answers arrive meanwhile; a timer, not a wait inside this handler, ends the pause. The
    // focus the disabled button gives away comes back with it.
    auto keepFocus = std::make_shared<TKeepFocus>();
    ActionSearch->setEnabled(false);
    if (FISend)
        FISend->Search();
    QTimer::singleShot(SearchWaitMs, this, [this, keepFocus]() mutable {
        ActionSearch->setEnabled(true);
        keepFocus.reset();
    });
}

void TfrmMain::DoNewDev(TDevice* device)
{
    // The queries are added before the device appears in the list, so they are already there when
    // the user can select it.
    AddPanelQueries(device->Orders());
    cxGroupBoxDevs->DoNewDev(device);
}

void TfrmMain::DevicesSelectionChanged()
{
    if (!FISend)
        return;
    ModuleToolBar->setVisible(FISend->GetDevices().SelectedCount() > 0);
    cxGroupBoxImport->SetSelectedDevsHint(FISend->GetDevsHint());
    UpdateActions();
}

void TfrmMain::UpgradeDevice(TDevice* device)
{
    if (!FISubject_Renova)
        FISubject_Renova = CreateRenovaServer(cxRichEditLog->sink());
    TFrmDevRenova* dialog = OpenDevRenova(this, FISubject_Renova, IniRenova->RenovaPath, device->DsMac(),
                                          device->BindPeerIP(), device->BindIP(), device->BindIndex());
    dialog->SetOnEnded([this, mac = device->DsMac(),
                        version = device->DsVer()](const TFrmDevRenova::TEnd& AEnd) {
        FRecorder->Upgraded(AEnd.sMac, AEnd.sDevIp, AEnd.sFileName,
                            VersionBeforeUpgrade(AEnd.sMac, mac, version), AEnd.bSucceeded, AEnd.sFailedStep);
    });
}
