// The main window's connection modes, settings hand-over and network device list.
#include "uClosingRun.h"
#include "uCommNames.h"
#include "uCommandOutcome.h"
#include "uConnectionStatus.h"
#include "uDevRenova.h"
#include "uDeviceListBox.h"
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
#include "uWindowRecorder.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <memory>

namespace {

constexpr int SearchWaitMs = 500;
constexpr int UartReadIntervalMs = 50;
constexpr quint32 FallbackBaud = 115200;

template <typename Enum> Enum positionOr(int position, Enum fallback)
{
    return position >= 0 ? static_cast<Enum>(position) : fallback;
}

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
        if (FNetworkRun)
            FNetworkRun->TextArrived(device, text);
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
    // A group's separator shows only when an item of the group, or of one before it, is visible,
    // so hidden groups leave no run of empty separators behind.
    bool itemBefore = false;
    QAction* pendingSeparator = nullptr;
    for (QAction* item : MainToolBar->actions()) {
        if (item->isSeparator()) {
            if (pendingSeparator)
                pendingSeparator->setVisible(false);
            pendingSeparator = item;
            continue;
        }
        if (!item->isVisible())
            continue;
        if (pendingSeparator) {
            pendingSeparator->setVisible(itemBefore);
            pendingSeparator = nullptr;
        }
        itemBefore = true;
    }
    if (pendingSeparator)
        pendingSeparator->setVisible(false);
}

void TfrmMain::ApplyUartParams()
{
    if (!FISend)
        return;
    TrOpenCom params;
    params.sComName = dxBarComboCommName->currentText();
    bool ok = false;
    const quint32 baud = dxBarComboBaud->currentText().trimmed().toUInt(&ok);
    params.BaudRate = ok ? baud : FallbackBaud;
    // The lists hold only member names, so a position is always found; the fallbacks keep a stray
    // text from reaching the port as an undefined value.
    params.Parity = positionOr(StrToParity(dxBarComboParity->currentText()), Parity_None);
    params.ByteSize = positionOr(StrToByteSize(dxBarComboByteSize->CurrentValue()), ByteSize_8);
    params.StopBits = positionOr(StrToStopBits(dxBarComboStopBits->CurrentValue()), StopBits_1);
    params.FcType = StrToFcType(dxBarComboFC->currentText());
    params.iReadIntervalTimeout = UartReadIntervalMs;
    FISend->SetTrxParam(params);
    ConnectionStatus->SetSettings(QStringLiteral("%1, %2, %3, %4, %5")
                                      .arg(params.BaudRate)
                                      .arg(dxBarComboByteSize->currentText(), dxBarComboParity->currentText(),
                                           dxBarComboStopBits->currentText(), dxBarComboFC->currentText()));
}

void TfrmMain::ApplySearchParams()
{
    TrUdpTrxParam params;
    params._sSearchWord = dxBarEditSearchWord->text();
    bool ok = false;
    const int port = dxBarEditSearchPort->text().trimmed().toInt(&ok);
    params._iSearchPort = quint16((ok ? port : DefaultSearchPort) & 0xFFFF);
    params._iBindPort = params._iSearchPort;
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
    dialog->SetOnEnded(
        [this, mac = device->DsMac().toUpper(), version = device->DsVer()](const TFrmDevRenova::TEnd& AEnd) {
            FRecorder->Upgraded(AEnd.sMac, AEnd.sDevIp, AEnd.sFileName,
                                AEnd.sMac == mac ? version : QString(), AEnd.bSucceeded, AEnd.sFailedStep);
        });
}
