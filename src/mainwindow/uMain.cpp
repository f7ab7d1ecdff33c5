/*
 * Builds the main window's tool bar, panes, drop-downs and log, and runs its start-up and shutdown
 * steps. The constructor builds the controls, lets the store restore their values, runs FormCreate
 * on the restored values, and only then puts the panes into the splitter and sizes the window. The
 * first show event loads the plug-ins and triggers the serial mode action, so a connection mode is
 * entered only once the window is being shown. The handlers, plug-in callbacks and idle timer
 * share FISend, the current transport, and FMainLog, the log writer. Shutdown releases these in
 * FormDestroy while the controls still exist, then saves the control values.
 */
#include "uMain.h"

#include "uCommNames.h"
#include "uConnectionStatus.h"
#include "uDeviceListBox.h"
#include "uDropDownPanel.h"
#include "uFileVersion.h"
#include "uFrmView.h"
#include "uImportPanel.h"
#include "uJobPool.h"
#include "uLogBox.h"
#include "uLoraPanel.h"
#include "uMainRes.h"
#include "uNamedValueComboBox.h"
#include "uPaneSplitter.h"
#include "uPluginHost.h"
#include "uPortComboBox.h"
#include "uPropertyStore.h"
#include "uRichEditCtrl.h"
#include "uSendIntf.h"
#include "uSettings.h"
#include "uSwitches.h"
#include "uToolIcons.h"
#include "uWholeToolBar.h"
#include "uWindowPlacement.h"
#include "uWindowRecorder.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Size of the pane area alone: AssembleLayout adds the heights of the tool bar and status bar to
// ClientHeight.
constexpr int ClientWidth = 1121;
constexpr int ClientHeight = 732;
constexpr int LogBoxWidth = 310;
// Least width of each of the three panes, and also the least height of the log and the send box
// inside the log pane.
constexpr int SplitterMinimum = 80;
constexpr int LogBoxSideMargin = 4;
constexpr int IdleUpdateMs = 250;
// Left, top, right and bottom frame widths. The top is larger because it stands for the title bar.
const QMargins AssumedFrame(8, 32, 8, 8);

QFont tahoma(int pointSize, bool bold = false)
{
    QFont font(QStringLiteral("Tahoma"), pointSize);
    font.setBold(bold);
    return font;
}

// The owner deletes the action. The caption is only the built-in text, which stays until a
// language replaces it.
QAction* makeAction(QObject* owner, const char* name, const QString& caption, TToolIcon icon)
{
    auto* action = new QAction(ToolIcon(icon), caption, owner);
    action->setObjectName(QLatin1String(name));
    return action;
}

QComboBox* makeCombo(QWidget* parent, const char* name, bool editable, const QStringList& items = {})
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(editable);
    combo->addItems(items);
    return combo;
}

} // namespace

// The order matters. Restore needs the controls to exist, and it fills FsStoredPlacement through
// the Placement property, which AssembleLayout reads. FormCreate starts the language before
// AssembleLayout, so the splitter measures the final captions.
TfrmMain::TfrmMain(const TPropertyStore& AStore, QWidget* parent)
    : QMainWindow(parent)
    , FStore(AStore)
{
    BuildLayout();
    FStore.Restore(this);
    FormCreate();
    AssembleLayout();
}

// The child controls are deleted later, by the base class destructor, so Save can still read them
// after FormDestroy. A failed save is only logged, since a destructor has no way to report it.
TfrmMain::~TfrmMain()
{
    FormDestroy();
    QString error;
    if (!FStore.Save(this, &error))
        qWarning("The window's control values could not be saved: %s", qPrintable(error));
}

// Null until FormCreate has made the log writer, and null again once FormDestroy has deleted it,
// because the QPointer clears itself.
TRichEditCtrl* TfrmMain::MainLog() const
{
    return FMainLog;
}

// --- Layout -----------------------------------------------------------------------------------

void TfrmMain::BuildLayout()
{
    setObjectName(QStringLiteral("frmMain"));
    setFont(tahoma(8));
    BuildToolBar();

    MainSplitter = new TPaneSplitter(this);
    MainSplitter->setObjectName(QStringLiteral("mainSplitter"));
    // A pane cannot be dragged shut; it stops at its minimum width of SplitterMinimum.
    MainSplitter->setChildrenCollapsible(false);
    setCentralWidget(MainSplitter);
    // The panes wait as plain children of the window until the chosen language has replaced the
    // built-in captions (AssembleLayout): a splitter measures each pane it takes, and measuring
    // captions that are never shown would load fonts for them, a large part of the start-up time.
    BuildDevicesBox();
    BuildCentre();
    BuildLogBox();

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("dxStatusBar1"));
    // Stretch 1 lets this widget fill the whole status bar. As a normal, not a permanent, item it
    // is covered while a temporary message shows.
    ConnectionStatus = new TConnectionStatus(status);
    status->addWidget(ConnectionStatus, 1);
    setStatusBar(status);
}

// The three addWidget calls fix the pane numbers used below: 0 is the device list, 1 the centre, 2
// the log. Handle n lies to the left of pane n, so handle 1 separates devices from centre and
// handle 2 centre from log. Adding a pane in between means renumbering the handles, the stretch
// factors and the remembered width.
void TfrmMain::AssembleLayout()
{
    MainSplitter->addWidget(cxGroupBoxDevs);
    MainSplitter->addWidget(CentrePanel);
    MainSplitter->addWidget(cxGroupBoxLog);
    MainSplitter->handle(1)->setObjectName(QStringLiteral("cxSplitter1"));
    MainSplitter->handle(2)->setObjectName(QStringLiteral("cxSplitter3"));
    // Only the centre has a stretch factor, so it takes the width gained or lost when the window
    // is resized, while the side panes keep theirs.
    MainSplitter->setStretchFactor(0, 0);
    MainSplitter->setStretchFactor(1, 1);
    MainSplitter->setStretchFactor(2, 0);

    // The size hints depend on the captions, which is another reason to come here after the
    // language is set. With hints of 60 and 22 pixels, for example, the wanted height is 732 + 60
    // + 22 = 814.
    const QSize wanted(ClientWidth,
                       ClientHeight + MainToolBar->sizeHint().height() + statusBar()->sizeHint().height());
    QList<QRect> areas;
    // The primary screen goes in first and the loop below skips it, so each screen is listed once
    // and the primary one heads the list. Without a primary screen the list holds just what the
    // loop finds.
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        areas << primary->availableGeometry();
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas << screen->availableGeometry();
    // The frame is drawn once the window shows; until then a title bar and borders are assumed.
    setGeometry(OpeningGeometry(PlacementFromText(FsStoredPlacement), wanted, AssumedFrame, areas));
    const int logWidth = MainSplitter->RememberedWidth(2, LogBoxWidth);
    // The device list is hidden at this point and gets 0; the centre takes what the log leaves. In
    // a window 1121 wide with a log width of 310, the centre is given 811.
    MainSplitter->setSizes({0, width() - logWidth, logWidth});
}

// The normal geometry is the one the window has when neither maximised nor full screen, so closing
// a maximised window still keeps its ordinary size and position.
QString TfrmMain::GetPlacement() const
{
    return PlacementText(normalGeometry());
}

// Keeps the text without moving the window. The geometry is worked out in AssembleLayout, where
// the bar heights and the screens are known.
void TfrmMain::SetPlacement(const QString& AText)
{
    FsStoredPlacement = AText;
}

void TfrmMain::BuildToolBar()
{
    MainToolBar = new QToolBar(this);
    MainToolBar->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    MainToolBar->setMovable(false);
    MainToolBar->setFloatable(false);
    MainToolBar->setIconSize(QSize(32, 32));
    MainToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Without this a right-click would pass up to the main window, whose standard menu lets the
    // user hide the tool bar.
    MainToolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, MainToolBar);

    ActionUseUdp = makeAction(this, "ActionUseUdp", QStringLiteral("通过网络操作"), TToolIcon::Network);
    ActionUseUart = makeAction(this, "ActionUseUart", QStringLiteral("通过串口操作"), TToolIcon::Serial);
    ActionSearch = makeAction(this, "ActionSearch", QStringLiteral("刷新设备列表"), TToolIcon::Search);
    ActionUartOpen = makeAction(this, "ActionUartOpen", QStringLiteral("打开串口"), TToolIcon::PortOpen);
    ActionUartClose = makeAction(this, "ActionUartClose", QStringLiteral("关闭串口"), TToolIcon::PortClose);
    ActionEnCfg = makeAction(this, "ActionEnCfg", QStringLiteral("进入配置状态"), TToolIcon::EnterConfig);
    ActionUartQuery = makeAction(this, "ActionUartQuery", QStringLiteral("读取参数"), TToolIcon::ReadParams);
    ActionEntm = makeAction(this, "ActionEntm", QStringLiteral("退出配置状态"), TToolIcon::ExitConfig);
    ActionRenova = makeAction(this, "ActionRenova", QStringLiteral("手动固件升级"), TToolIcon::Firmware);
    ActionUiDebug = makeAction(this, "ActionUiDebug", QStringLiteral("UI debug"), TToolIcon::Inspect);
    ActionSetCare = makeAction(this, "ActionSetCare", QStringLiteral("指令集维护"), TToolIcon::CommandSet);
    ActionParamsIE =
        makeAction(this, "ActionParamsIE", QStringLiteral("参数导入导出"), TToolIcon::ImportExport);
    ActionExport = makeAction(this, "ActionExport", QStringLiteral("导出"), TToolIcon::Export);
    ActionImport = makeAction(this, "ActionImport", QStringLiteral("导入"), TToolIcon::Import);
    ActionSoftCfg = makeAction(this, "ActionSoftCfg", QStringLiteral("软件设置"), TToolIcon::Settings);
    ActionLang = makeAction(this, "ActionLang", QStringLiteral("语言"), TToolIcon::Language);

    // An action group is exclusive by default, so checking one mode unchecks the other and exactly
    // one is checked once the first has been set.
    auto* modeGroup = new QActionGroup(this);
    for (QAction* mode : {ActionUseUdp, ActionUseUart}) {
        mode->setCheckable(true);
        modeGroup->addAction(mode);
    }
    // Only a starting state: no handler is connected yet, and setChecked does not emit triggered
    // in any case. FormShow later triggers the serial action, which moves the check mark there.
    ActionUseUdp->setChecked(true);
    ActionRenova->setCheckable(true);
    ActionParamsIE->setCheckable(true);
    ActionImport->setCheckable(true);

    // Adds an action as a large button named after its tool bar item.
    auto addButton = [this](QAction* action, const char* itemName, bool groupStart = false) {
        if (groupStart)
            MainToolBar->addSeparator();
        MainToolBar->addAction(action);
        // The tool bar creates the button while adding the action, so it can be fetched only after
        // addAction. The cast holds because a plain action gets a QToolButton.
        auto* button = qobject_cast<QToolButton*>(MainToolBar->widgetForAction(action));
        button->setObjectName(QLatin1String(itemName));
        return button;
    };

    addButton(ActionUseUdp, "dxBarLargeButtonUseUdp");
    addButton(ActionUseUart, "dxBarLargeButtonUseUart");
    QToolButton* search = addButton(ActionSearch, "dxBarLargeButtonSearch", true);
    // A click on the button runs the action, while its arrow opens the drop-down; the two do not
    // interfere.
    search->setPopupMode(QToolButton::MenuButtonPopup);
    BuildSearchDropDown(search);

    // One button that runs "open" or "close", whichever the port needs next.
    dxBarLargeButtonUartSwitch = new QToolButton(MainToolBar);
    dxBarLargeButtonUartSwitch->setObjectName(QStringLiteral("dxBarLargeButtonUartSwitch"));
    dxBarLargeButtonUartSwitch->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    dxBarLargeButtonUartSwitch->setIconSize(MainToolBar->iconSize());
    dxBarLargeButtonUartSwitch->setPopupMode(QToolButton::MenuButtonPopup);
    // The default action gives the button its text, icon and click, so exchanging the default
    // action is enough to turn the button from "open" into "close".
    dxBarLargeButtonUartSwitch->setDefaultAction(ActionUartOpen);
    BuildSerialDropDown(dxBarLargeButtonUartSwitch);
    // A widget placed in a tool bar is shown or hidden through the action addWidget returns, not
    // through the widget itself. That is why this item is kept beside the button.
    PortSwitchItem = MainToolBar->addWidget(dxBarLargeButtonUartSwitch);

    addButton(ActionEnCfg, "dxBarLargeButtonEnCfg");
    addButton(ActionUartQuery, "dxBarLargeButtonUartQuery");
    addButton(ActionEntm, "dxBarLargeButtonEntm");
    addButton(ActionRenova, "dxBarLargeButtonRenova", true);
    addButton(ActionUiDebug, "dxBarLargeButtonUiDebug", true);
    addButton(ActionSetCare, "dxBarLargeButtonSetCare", true);
    dxBarLargeButtonParamsIE = addButton(ActionParamsIE, "dxBarLargeButtonParamsIE", true);
    dxBarLargeButtonParamsIE->setPopupMode(QToolButton::MenuButtonPopup);
    dxBarLargeButtonParamsIE->setMenu(new QMenu(dxBarLargeButtonParamsIE));
    addButton(ActionExport, "dxBarLargeButtonExport");
    addButton(ActionImport, "dxBarLargeButtonImport");
    QToolButton* softCfg = addButton(ActionSoftCfg, "dxBarLargeButtonSoftCfg", true);
    softCfg->setPopupMode(QToolButton::MenuButtonPopup);
    BuildSoftCfgDropDown(softCfg);
    QToolButton* lang = addButton(ActionLang, "dxBarLargeButtonLang", true);
    // A click opens the menu, as a press does on an instant pop-up button; unlike one, this button
    // offers assistive tools a press and a "show menu" that work.
    lang->setPopupMode(QToolButton::DelayedPopup);
    connect(ActionLang, &QAction::triggered, lang, &QToolButton::showMenu);
    // The menu starts without entries; it must be attached to the button before showMenu has
    // anything to open.
    auto* languages = new QMenu(lang);
    languages->setObjectName(QStringLiteral("dxBarPopupMenuLang"));
    lang->setMenu(languages);

    // Items the layout never shows, and items every connection mode hides.
    for (QAction* hidden : {ActionUseUdp, ActionUseUart, ActionExport, ActionImport, ActionSetCare,
                            ActionParamsIE, ActionSoftCfg})
        hidden->setVisible(false);
}

void TfrmMain::BuildSerialDropDown(QToolButton* button)
{
    auto* panel = new TDropDownPanel(resCptUartSettings, button);
    dxBarComboCommName = new TPortComboBox(panel);
    dxBarComboCommName->setObjectName(QStringLiteral("dxBarComboCommName"));
    // The baud rate list is editable, so a rate outside the list can be typed. Code reading it
    // must expect free text, unlike the parity and flow control lists.
    dxBarComboBaud = makeCombo(panel, "dxBarComboBaud", true,
                               {"300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "43000",
                                "56000", "57600", "115200"});
    dxBarComboBaud->setMaxVisibleItems(16);
    dxBarComboBaud->setCurrentText(QStringLiteral("115200"));
    dxBarComboParity = makeCombo(panel, "dxBarComboParity", false);
    dxBarComboByteSize = new TNamedValueComboBox(panel);
    dxBarComboByteSize->setObjectName(QStringLiteral("dxBarComboByteSize"));
    dxBarComboStopBits = new TNamedValueComboBox(panel);
    dxBarComboStopBits->setObjectName(QStringLiteral("dxBarComboStopBits"));
    dxBarComboFC = makeCombo(panel, "dxBarComboFC", false, {"NFC", "FC"});
    // The value lists exist before the stored texts are restored, so a restored text selects its entry.
    FillSerialDropDowns();

    panel->AddField(resCptUartPort, dxBarComboCommName);
    panel->AddField(resCptUartBaud, dxBarComboBaud);
    panel->AddField(resCptUartParity, dxBarComboParity);
    panel->AddField(resCptUartByteSize, dxBarComboByteSize);
    panel->AddField(resCptUartStopBits, dxBarComboStopBits);
    panel->AddField(resCptUartFlow, dxBarComboFC);
    // The tool bar hides both mode buttons, so each drop-down is handed the action of the other
    // mode: the serial one gets the network action, the search one the serial action.
    panel->AddModeSwitch(ActionUseUdp);
}

void TfrmMain::BuildSearchDropDown(QToolButton* button)
{
    auto* panel = new TDropDownPanel(resCptSearchSettings, button);
    dxBarEditSearchWord = new QLineEdit(panel);
    dxBarEditSearchWord->setObjectName(QStringLiteral("dxBarEditSearchWord"));
    // This default, and any text the store restores here, lasts only until FormCreate, where
    // FillSearchEdits puts in the values held by IniSearch.
    dxBarEditSearchPort = new QLineEdit(QStringLiteral("48899"), panel);
    dxBarEditSearchPort->setObjectName(QStringLiteral("dxBarEditSearchPort"));
    panel->AddField(resCptSearchWord, dxBarEditSearchWord);
    panel->AddField(resCptSearchPort, dxBarEditSearchPort);
    panel->AddModeSwitch(ActionUseUart);
}

void TfrmMain::BuildSoftCfgDropDown(QToolButton* button)
{
    // Merged AT sending is offered by the layout but has no effect.
    auto* panel = new TDropDownPanel(resCptSoftCfgMerge, button);
    panel->AddField(resCptSoftCfgCount, new QLineEdit(panel));
    panel->AddField(resCptSoftCfgBytes, new QLineEdit(panel));
    panel->AddField(resCptSoftCfgInterval, new QLineEdit(panel));
}

void TfrmMain::BuildDevicesBox()
{
    cxGroupBoxDevs = new TDeviceListBox(this);
    cxGroupBoxDevs->setMinimumWidth(SplitterMinimum);
    // An explicit hide is remembered: neither showing the window nor adding the box to the
    // splitter makes it appear, so it stays out of sight until something shows it.
    cxGroupBoxDevs->hide();
    cxListViewDevs = cxGroupBoxDevs->List();
}

void TfrmMain::BuildCentre()
{
    CentrePanel = new QWidget(this);
    CentrePanel->setObjectName(QStringLiteral("RzPanelRight"));
    CentrePanel->setMinimumWidth(SplitterMinimum);
    auto* layout = new QVBoxLayout(CentrePanel);
    layout->setContentsMargins(0, 0, 0, 0);

    cxGroupBoxParams = new QGroupBox(QStringLiteral("参数及操作区"), CentrePanel);
    cxGroupBoxParams->setObjectName(QStringLiteral("cxGroupBoxParams"));
    auto* paramsLayout = new QVBoxLayout(cxGroupBoxParams);
    LoraPanel = new TLoraPanel(cxGroupBoxParams);
    // The parameter panel takes all spare height in the group, and the module tool bar below it
    // keeps its own.
    paramsLayout->addWidget(LoraPanel, 1);
    paramsLayout->addWidget(BuildModuleToolBar());
    layout->addWidget(cxGroupBoxParams, 1);

    cxGroupBoxImport = new TImportPanel(CentrePanel);
    // Hidden, the import panel takes no room; once shown it appears under the parameters at its
    // own height.
    cxGroupBoxImport->hide();
    layout->addWidget(cxGroupBoxImport);
}

// Takes cxGroupBoxParams as the parent, so BuildCentre must have created that box first. The
// caller places the returned bar in the layout.
QToolBar* TfrmMain::BuildModuleToolBar()
{
    ModuleToolBar = new QToolBar(cxGroupBoxParams);
    ModuleToolBar->setObjectName(QStringLiteral("RzToolbarPfm"));
    ModuleToolBar->setFont(tahoma(8, true));
    const auto addButton = [this](const char* name, const QString& caption) {
        auto* button = new QPushButton(caption, ModuleToolBar);
        button->setObjectName(QLatin1String(name));
        ModuleToolBar->addWidget(button);
        return button;
    };
    // The order of these calls fixes the item positions: version 0, node ID 1, restart 2, recover
    // 3. The restart button is hidden below by position 2, so a button inserted before it would be
    // hidden in its place.
    ButtonVer = addButton("ButtonVer", QStringLiteral("固件版本"));
    ButtonID = addButton("ButtonID", QStringLiteral("节点ID"));
    ButtonRestart = addButton("ButtonRestart", QStringLiteral("重启"));
    ButtonRecover = addButton("ButtonRecover", QStringLiteral("恢复设置"));
    // The empty expanding widget takes the free width and pushes the profile and one-key buttons
    // to the right end of the bar.
    auto* spacer = new QWidget(ModuleToolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ModuleToolBar->addWidget(spacer);
    ModuleToolBar->addWidget(BuildProfileButton(ModuleToolBar));
    ButtonOneKeySet = addButton("btnSet", QStringLiteral("[ 一键设置所有参数 ]"));
    ButtonOneKeySet->setToolTip(QStringLiteral("点击此按钮，界面上所有的参数都将发送到连接的设备"));
    // The restart button is part of the layout but not shown.
    ModuleToolBar->actions().at(2)->setVisible(false);
    return ModuleToolBar;
}

void TfrmMain::BuildLogBox()
{
    cxGroupBoxLog = new QGroupBox(QStringLiteral("LOG"), this);
    cxGroupBoxLog->setObjectName(QStringLiteral("cxGroupBoxLog"));
    cxGroupBoxLog->setMinimumWidth(SplitterMinimum);
    auto* layout = new QVBoxLayout(cxGroupBoxLog);
    // Narrow side margins: beside the device list on a laptop screen, the send bar's buttons then
    // fit the box's width instead of going behind the bar's overflow button.
    const QMargins margins = layout->contentsMargins();
    layout->setContentsMargins(LogBoxSideMargin, margins.top(), LogBoxSideMargin, margins.bottom());

    auto* logSplitter = new QSplitter(Qt::Vertical, cxGroupBoxLog);
    logSplitter->setObjectName(QStringLiteral("logSplitter"));
    logSplitter->setChildrenCollapsible(false);
    cxRichEditLog = new TLogBox(logSplitter);
    cxRichEditLog->setObjectName(QStringLiteral("cxRichEditLog"));
    cxRichEditLog->setMinimumHeight(SplitterMinimum);
    cxRichEditSend = new QPlainTextEdit(logSplitter);
    cxRichEditSend->setObjectName(QStringLiteral("cxRichEditSend"));
    cxRichEditSend->setFont(tahoma(16));
    cxRichEditSend->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cxRichEditSend->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cxRichEditSend->setMinimumHeight(SplitterMinimum);
    // The log is added first and so lies on top as item 0, with the send box as item 1 and handle
    // 1 between them. The stretch factor below gives extra height to the log.
    logSplitter->addWidget(cxRichEditLog);
    logSplitter->addWidget(cxRichEditSend);
    logSplitter->handle(1)->setObjectName(QStringLiteral("cxSplitter4"));
    logSplitter->setStretchFactor(0, 1);
    // The splitter scales these sizes to the height it really has, so they act as a ratio: about
    // four fifths for the log and one fifth for the send box.
    logSplitter->setSizes({500, 120});
    layout->addWidget(logSplitter, 1);

    auto* sendBar = new TWholeToolBar(cxGroupBoxLog);
    sendBar->setObjectName(QStringLiteral("RzToolbarSend"));
    ActionSend = new QAction(QStringLiteral("发送（Ctrl+Enter）"), this);
    ActionSend->setObjectName(QStringLiteral("ActionSend"));
    sendBar->addAction(ActionSend);
    // Ctrl+Enter belongs to the send box alone; the button sends whatever held the focus before.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)})
        connect(new QShortcut(keys, cxRichEditSend, nullptr, nullptr, Qt::WidgetShortcut),
                &QShortcut::activated, ActionSend, &QAction::trigger);
    ButtonSend = sendBar->widgetForAction(ActionSend);
    ButtonSend->setObjectName(QStringLiteral("cxButton9"));
    // A tool button like its neighbours: a push button takes 80 pixels at least, whatever its caption.
    ButtonClearLog = new QToolButton(sendBar);
    ButtonClearLog->setText(QStringLiteral("清空"));
    ButtonClearLog->setObjectName(QStringLiteral("cxButton10"));
    sendBar->addWidget(ButtonClearLog);
    sendBar->addWidget(BuildImportEntry(sendBar));
    // The signal belongs to QAbstractButton, the common base, so naming it through QPushButton
    // works for this tool button too.
    connect(ButtonClearLog, &QPushButton::clicked, this, &TfrmMain::ButtonClearLogClick);
    layout->addWidget(sendBar);
}

// --- Life cycle -------------------------------------------------------------------------------

void TfrmMain::FormCreate()
{
    // Runs after the stored values are restored and before the panes are assembled. The log writer
    // comes first, as later steps and callbacks write to it.
    cxListViewDevs->setFrameShape(QFrame::NoFrame);
    cxRichEditLog->setFrameShape(QFrame::NoFrame);
    cxListViewDevs->setIconSize(QSize(32, 32));
    cxListViewDevs->clear();

    FMainLog = new TRichEditCtrl(cxRichEditLog->sink(), QString());
    FMainLog->SetHeadFilter(DefaultHeadFilter);
    FMainLog->SetMsgFontSize(12);

    // The lists were already filled while building; this second pass refills them around the
    // restored choices, which are passed in as the current values.
    FillSerialDropDowns();
    FillSearchEdits();
    BuildHistory();
    BuildSaveLog();
    LanguageStartup();
    gbShowStream = IniOpt->ATShowStream;

    // The group holds on to the pool it is given, so the pool must come first. Likewise
    // ConnectPlugins needs FPlugins to exist. ConnectHandlers follows the filling of the
    // drop-downs and search fields, so those changes do not reach ApplyUartParams or
    // ApplySearchParams.
    FJobPool = new TJobPool(this);
    FGroup = new TJobGroup(*FJobPool, this);
    FPlugins = std::make_unique<TPluginHost>();
    ConnectPlugins();
    ConnectHandlers();
    OpenToKeyboard();
    // Actions that depend on the transport's state follow it while the window is idle.
    FIdleUpdate = new QTimer(this);
    FIdleUpdate->setInterval(IdleUpdateMs);
    connect(FIdleUpdate, &QTimer::timeout, this, &TfrmMain::UpdateActions);
    FIdleUpdate->start();
}

void TfrmMain::ConnectHandlers()
{
    // The triggered signal comes from a user's click or a call to trigger, not from setChecked, so
    // code can correct a check mark without starting the handler.
    connect(ActionUseUart, &QAction::triggered, this, &TfrmMain::ActionUseUartExecute);
    connect(ActionUseUdp, &QAction::triggered, this, &TfrmMain::ActionUseUdpExecute);
    connect(ActionSearch, &QAction::triggered, this, &TfrmMain::ActionSearchExecute);
    connect(ActionSetCare, &QAction::triggered, this, &TfrmMain::ActionSetCareExecute);
    connect(ActionEnCfg, &QAction::triggered, this, &TfrmMain::ActionEnCfgExecute);
    connect(ActionEntm, &QAction::triggered, this, &TfrmMain::ActionEntmExecute);
    connect(ActionUartQuery, &QAction::triggered, this, &TfrmMain::ActionUartQueryExecute);
    connect(ActionUartOpen, &QAction::triggered, this, &TfrmMain::ActionUartOpenExecute);
    connect(ActionUartClose, &QAction::triggered, this, &TfrmMain::ActionUartCloseExecute);
    connect(ActionSend, &QAction::triggered, this, &TfrmMain::ActionSendExecute);
    // Each command text carries its own CR LF ending; SendToTargetDevs is handed the complete
    // line.
    connect(ButtonVer, &QPushButton::clicked, this,
            [this] { SendToTargetDevs(QStringLiteral("AT+VER\r\n")); });
    connect(ButtonID, &QPushButton::clicked, this,
            [this] { SendToTargetDevs(QStringLiteral("AT+NID\r\n")); });
    connect(ButtonRestart, &QPushButton::clicked, this,
            [this] { SendToTargetDevs(QStringLiteral("AT+Z\r\n")); });
    connect(ButtonRecover, &QPushButton::clicked, this, &TfrmMain::ButtonRecoverClick);
    connect(ButtonOneKeySet, &QPushButton::clicked, this, &TfrmMain::ButtonOneKeySetClick);
    connect(ActionRenova, &QAction::triggered, this, &TfrmMain::ActionRenovaExecute);

    // The list type is spelled out because two of the boxes are TNamedValueComboBox pointers, and
    // a plain braced list of mixed pointer types does not compile. A change in any of the six
    // boxes applies the whole set of serial parameters.
    for (QComboBox* serial :
         std::initializer_list<QComboBox*>{dxBarComboCommName, dxBarComboBaud, dxBarComboParity,
                                           dxBarComboByteSize, dxBarComboStopBits, dxBarComboFC})
        connect(serial, &QComboBox::currentTextChanged, this, &TfrmMain::ApplyUartParams);
    // Unlike textEdited, textChanged also fires when code sets the text, so filling these fields
    // silently takes a signal blocker, as in FillSearchEdits.
    for (QLineEdit* search : {dxBarEditSearchWord, dxBarEditSearchPort})
        connect(search, &QLineEdit::textChanged, this, &TfrmMain::ApplySearchParams);

    connect(cxGroupBoxDevs, &TDeviceListBox::SelectionChanged, this, &TfrmMain::DevicesSelectionChanged);
    connect(cxGroupBoxDevs, &TDeviceListBox::QueryRequested, this, &TfrmMain::QueryDevParams);
    connect(cxGroupBoxDevs, &TDeviceListBox::UpgradeRequested, this, &TfrmMain::UpgradeDevice);
    ConnectScripts();
    ConnectDebugSwitch();
}

void TfrmMain::showEvent(QShowEvent* event)
{
    // Show events come again whenever the window is hidden and reshown or restored from minimised,
    // so the flag limits FormShow to the first. It is set before the call, so a show event
    // arriving during FormShow cannot start it a second time.
    QMainWindow::showEvent(event);
    if (!FbShownOnce) {
        FbShownOnce = true;
        FormShow();
        // Now the window system has drawn the frame; what it adds must stay on the screen too.
        QTimer::singleShot(0, this, [this] { KeepWithinScreen(this); });
    }
}

void TfrmMain::FormShow()
{
    const QString caption = QStringLiteral("%1-%2 V%3")
                                .arg(QStringLiteral("Velmar"), QStringLiteral("Tarvo-P"),
                                     GetFileVersionText(QCoreApplication::applicationFilePath()));
    // The plug-ins must be loaded before they can fill the device menu. The menu gets a function
    // rather than a device, so the device is looked up when an entry needs it.
    FPlugins->LoadPlugins(GetAppPath());
    FPlugins->FillDeviceMenu(cxGroupBoxDevs->DeviceMenu(), [this] { return cxGroupBoxDevs->MenuDevice(); });
    setWindowTitle(caption);
    QGuiApplication::setApplicationDisplayName(caption);
    // Comes last, when plug-ins and title are ready: checks the serial mode and runs
    // ActionUseUartExecute, which makes serial the opening mode whatever was used before.
    ActionUseUart->trigger();
}

void TfrmMain::ConnectPlugins()
{
    // The callbacks read the window's state when they are called, not now. FISend is still null
    // here and changes with the mode, so a plug-in asking later gets the transport current at that
    // moment, possibly null.
    FPlugins->CurrentTransport = [this] { return FISend; };
    FPlugins->IsSerialMode = [this] { return ActionUseUart->isChecked(); };
    FPlugins->OnLogHint = [this](const QString& text) {
        FMainLog->AddLine(text, ltHint, QString(), haUnknow, QString());
    };
    FPlugins->OnLogWarn = [this](const QString& text) { FMainLog->AddWarn(text); };
    FPlugins->OnTransportReleased = [this] { UpdateActions(); };
    FPlugins->OnSerialUpgradeEnded = [this](const QString& AsPort, const QString& AsFile, bool ASucceeded,
                                            const QString& AsError) {
        // FRecorder must exist by the time a serial upgrade can end.
        FRecorder->Upgraded(QString(), AsPort, AsFile, QString(), ASucceeded, AsError);
    };
}

void TfrmMain::ActionRenovaExecute()
{
    FPlugins->ActionRenovaExecute();
}

void TfrmMain::FormDestroy()
{
    // Runs before the values are saved and the controls deleted, so each step here can still use
    // the window's widgets.
    LanguageShutdown();
    // The send box may lose the focus while the controls go; no handler of the window may run then.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // Deleting the writer sets the QPointer to null, so MainLog returns null from here on instead
    // of a dangling pointer.
    delete FMainLog;
    cxGroupBoxDevs->Clear();
    // An active transport is switched off but not deleted: the window is its QObject parent and
    // deletes it later. Clearing the pointer just ends its use as the current one.
    if (FISend && FISend->GetIsActive())
        FISend->SetIsActive(false);
    FISend = nullptr;
    // Gives up only the window's share of the upgrade server; it lives on for as long as another
    // holder, such as an upgrade dialog, keeps its own.
    FISubject_Renova.reset();
}

// --- Settings hand-over -------------------------------------------------------------------------

void TfrmMain::FillSerialDropDowns()
{
    // Refills the three lists and keeps the present choice. Each current value is read before its
    // list is replaced, and the fill function returns the index to select in the new list.
    QStringList items;
    int selected = FillParityList(items, dxBarComboParity->currentText());
    {
        // Clearing the box would report an empty parity text, and refilling it a further change,
        // and each would reach ApplyUartParams once the handlers are connected. The inner braces
        // end the blocking as soon as the index is set.
        const QSignalBlocker blocker(dxBarComboParity);
        dxBarComboParity->clear();
        dxBarComboParity->addItems(items);
        dxBarComboParity->setCurrentIndex(selected);
    }
    selected = FillByteSizeList(items, dxBarComboByteSize->CurrentValue());
    dxBarComboByteSize->SetValues(items, selected);
    selected = FillStopBitsList(items, dxBarComboStopBits->CurrentValue());
    dxBarComboStopBits->SetValues(items, selected);
}

void TfrmMain::FillSearchEdits()
{
    // ApplySearchParams listens to both fields, so without the blockers it could run after the
    // first setText, with the new word beside the old port. Both blockers hold until the function
    // returns.
    const QSignalBlocker wordBlocker(dxBarEditSearchWord);
    const QSignalBlocker portBlocker(dxBarEditSearchPort);
    dxBarEditSearchWord->setText(IniSearch->SearchWord);
    dxBarEditSearchPort->setText(QString::number(IniSearch->SearchPort));
}

// --- Handlers ---------------------------------------------------------------------------------

void TfrmMain::ActionSetCareExecute()
{
    QMessageBox::information(this, windowTitle(), GetResString(resSetCareMessage));
}

// Empties the box directly and leaves FMainLog in place, so logging goes on with the same head
// filter and font size.
void TfrmMain::ButtonClearLogClick()
{
    // The log only: the send box holds the technician's typing, which a second press of a focused
    // button must not take away. Save Log keeps the log first.
    cxRichEditLog->clear();
}
