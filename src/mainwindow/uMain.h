#pragma once

#include "uSerialModuleState.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class ISend;
class ISubject_Renova;
class QAction;
class QTimer;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeWidget;
struct TCommands;
class TDevice;
class TDeviceListBox;
class TfrmView;
class TImportPanel;
class TJobGroup;
class TJobPool;
class TLanguageMenu;
class TLocalizer;
class TOrder;
class TPluginHost;
class TQueryOrder;
struct TOutcomeLine;
class TLogBox;
class TLoraPanel;
class TClosingRun;
class TConnectionStatus;
class TNamedValueComboBox;
class TModuleCommands;
class TModuleTurns;
class TNetworkPanelRun;
class TOneKeySets;
class TPaneSplitter;
class TUartTrx;
class TPropertyStore;
class TRichEditCtrl;
class TWindowRecorder;

// The program's one window. It builds its controls, lets the property store restore their stored
// values, then runs its creation steps; on destruction it runs its destroy steps and lets the store
// write the values back.
//
// Names: the window's own state is F-prefixed (Fb for a flag, Fs for a text). A control or action
// field carries its objectName, the name language files, SoftCfg.ini and the UI inspector know,
// where that name tells what it is; otherwise the field is named for what it is and the objectName
// stays as it was. Handlers are named <field><event> (Execute for an action, Click for a button).
class TfrmMain : public QMainWindow
{
    Q_OBJECT
    // Where the window was, kept between runs by the property store.
    Q_PROPERTY(QString Placement READ GetPlacement WRITE SetPlacement)
public:
    explicit TfrmMain(const TPropertyStore& AStore, QWidget* parent = nullptr);
    ~TfrmMain() override;

    TRichEditCtrl* MainLog() const;
    QString GetPlacement() const;
    void SetPlacement(const QString& AText);

protected:
    void showEvent(QShowEvent* event) override;
    // The window closes only once the modules it left running or in config mode are told.
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildLayout();
    void BuildToolBar();
    void BuildSerialDropDown(QToolButton* button);
    void BuildSearchDropDown(QToolButton* button);
    void BuildSoftCfgDropDown(QToolButton* button);
    void BuildDevicesBox();
    void BuildCentre();
    QToolBar* BuildModuleToolBar();
    void BuildLogBox();
    void AssembleLayout();

    void FormCreate();
    void FormShow();
    void FormDestroy();

    void FillSerialDropDowns();
    void FillSearchEdits();
    void ConnectHandlers();
    void ActionSetCareExecute();
    void ButtonClearLogClick();
    // uMainKeyboard.cpp
    void OpenToKeyboard();

    // Connection mode and device list
    void ActionUseUartExecute();
    void ActionUseUdpExecute();
    void EnterConnectionMode(bool network);
    void ShowConnectionMode(bool network);
    void ShowGroupSeparators();
    void ApplyUartParams();
    void ApplySearchParams();
    void ActionSearchExecute();
    void DoNewDev(TDevice* device);
    void DevicesSelectionChanged();
    void QueryDevParams(TDevice* device);
    void UpgradeDevice(TDevice* device);

    // Module commands
    void UpdateActions();
    void SerialPortLost();
    // Logs an outcome line and shows it in the status bar.
    void ShowOutcome(const TOutcomeLine& AOutcome);
    // The status bar's config-mode field, as FSerialState says it.
    void ShowConfigMode();
    void ActionEnCfgExecute();
    void ActionEntmExecute();
    // Each module the commands act on gets the text in its turn (in network mode readied first).
    void SendToTargetDevs(const QString& text);
    void ButtonRecoverClick();
    void ActionSendExecute();
    // Free text to every selected module: at once, or after the command running on it. then (when
    // given) runs once the pause after what was sent at once has passed.
    void SendFreeText(const QString& text, const std::function<void()>& then);
    void ActionUartQueryExecute();
    void ActionUartOpenExecute();
    void ActionUartCloseExecute();
    void ShowSerialSettings();
    void ActionRenovaExecute();
    void ConnectPlugins();

    // Languages
    void LanguageStartup();
    void SelectLanguage(int index);
    void TranslationChanged();
    void LanguageShutdown();

    // Command scripts
    QToolButton* BuildImportEntry(QWidget* parent);
    void ConnectScripts();
    void ActionImportExecute();
    void ButtonRunScriptsClick();
    void RunCommandJob(const TCommands& ACommands, const std::function<void()>& done);

    // Parameter profiles
    QPushButton* BuildProfileButton(QWidget* parent);
    void TranslateProfileButton();
    void ActionProfileImportExecute();
    void ActionProfileExportExecute();

    // UI inspector
    void ConnectDebugSwitch();
    void DebugSwitchText(const QString& text);
    void ActionUiDebugExecute();

    // Parameter panel
    // uMainHistory.cpp
    void BuildHistory();
    void TranslateHistoryButton();
    void ActionHistoryExecute();
    // uMainLogFile.cpp
    void BuildSaveLog();
    void TranslateSaveLogButton();
    void ActionSaveLogExecute();

    void DoRcvQuery(TDevice* device, TQueryOrder* order);
    void DoRcvSave(TDevice* device, TOrder* order);
    void ButtonOneKeySetClick();

    const TPropertyStore& FStore;
    bool FbShownOnce = false;
    QString FsStoredPlacement;
    QPointer<TRichEditCtrl> FMainLog;
    // The current transport. Every transport the window creates is its QObject child and lives as
    // long as the window; a replaced one is only made inactive.
    ISend* FISend = nullptr;
    // The current transport when it is the serial one, else nullptr.
    TUartTrx* FSerialTrx = nullptr;
    // The panel's work on network modules while the current transport is the network one.
    TNetworkPanelRun* FNetworkRun = nullptr;
    // Of the current transport's modules: the commands' turns, the one-key sets, the closing.
    TModuleTurns* FTurns = nullptr;
    TOneKeySets* FOneKeySets = nullptr;
    TClosingRun* FClosingRun = nullptr;
    // The module commands on the current transport's modules.
    TModuleCommands* FCommands = nullptr;
    // The serial module's config-mode handshake.
    TJobPool* FSerialHandshake = nullptr;
    // What the status bar says of the serial port and module.
    TSerialModuleState FSerialState;
    TJobPool* FJobPool = nullptr;
    // Runs the command-script rows one after another.
    TJobGroup* FGroup = nullptr;
    std::unique_ptr<TfrmView> FFrmView;
    std::unique_ptr<TPluginHost> FPlugins;
    std::unique_ptr<TWindowRecorder> FRecorder;
    // The network upgrade server, created on first use and shared by the upgrade dialogs.
    std::shared_ptr<ISubject_Renova> FISubject_Renova;
    QTimer* FIdleUpdate = nullptr;
    TLocalizer* FLocalizer = nullptr;
    TLanguageMenu* FLanguageMenu = nullptr;

    // Tool bar
    QToolBar* MainToolBar = nullptr;
    QAction* ActionUseUdp = nullptr;
    QAction* ActionUseUart = nullptr;
    QAction* ActionSearch = nullptr;
    QAction* ActionUartOpen = nullptr;
    QAction* ActionUartClose = nullptr;
    QAction* ActionEnCfg = nullptr;
    QAction* ActionUartQuery = nullptr;
    QAction* ActionEntm = nullptr;
    QAction* ActionRenova = nullptr;
    QAction* ActionUiDebug = nullptr;
    QAction* ActionSetCare = nullptr;
    QAction* ActionParamsIE = nullptr;
    QAction* ActionExport = nullptr;
    QAction* ActionImport = nullptr;
    QAction* ActionSoftCfg = nullptr;
    QAction* ActionLang = nullptr;
    QAction* ActionHistory = nullptr;
    QAction* ActionSaveLog = nullptr;
    QAction* ActionSend = nullptr;
    QAction* PortSwitchItem = nullptr; // the tool bar item of the open/close switch button
    QToolButton* dxBarLargeButtonUartSwitch = nullptr;
    QToolButton* dxBarLargeButtonParamsIE = nullptr;

    // Serial and search drop-downs
    QComboBox* dxBarComboCommName = nullptr;
    QComboBox* dxBarComboBaud = nullptr;
    QComboBox* dxBarComboParity = nullptr;
    TNamedValueComboBox* dxBarComboByteSize = nullptr;
    TNamedValueComboBox* dxBarComboStopBits = nullptr;
    QComboBox* dxBarComboFC = nullptr;
    QLineEdit* dxBarEditSearchWord = nullptr;
    QLineEdit* dxBarEditSearchPort = nullptr;

    // Regions
    TPaneSplitter* MainSplitter = nullptr;
    TConnectionStatus* ConnectionStatus = nullptr;
    QWidget* CentrePanel = nullptr;
    TDeviceListBox* cxGroupBoxDevs = nullptr;
    QTreeWidget* cxListViewDevs = nullptr;
    QGroupBox* cxGroupBoxParams = nullptr;
    TLoraPanel* LoraPanel = nullptr;
    QToolBar* ModuleToolBar = nullptr;
    QPushButton* ButtonVer = nullptr;
    QPushButton* ButtonID = nullptr;
    QPushButton* ButtonRestart = nullptr;
    QPushButton* ButtonRecover = nullptr;
    QPushButton* ButtonOneKeySet = nullptr;
    TImportPanel* cxGroupBoxImport = nullptr;
    QGroupBox* cxGroupBoxLog = nullptr;
    TLogBox* cxRichEditLog = nullptr;
    QPlainTextEdit* cxRichEditSend = nullptr;
    QWidget* ButtonSend = nullptr;
    QToolButton* ButtonClearLog = nullptr;
};
