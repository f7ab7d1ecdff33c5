/*
 * Holds the built-in interface texts and serves them as two constant lists. The texts stand in two
 * tables of narrow literals; entriesOf() decodes a table into QString entries, LanguageResTable()
 * keeps the result for the first table, and EveryLanguageRes() keeps a copy of that with the
 * second table's entries behind it. Each list is built on the first call for it and then lives
 * until the program ends, so callers share it by reference. Row order matters: it becomes the
 * order of the lists and, through DefaultSections(), of the entries in the default language file.
 */
#include "uLanguageRes.h"

#include <iterator>

namespace {

// A row is three pointers to literals, so both tables are constant data that need no start-up code
// and no allocation until a list is asked for. The members are filled by position and share one
// type: a row with English and Chinese swapped still compiles and shows up only as the wrong text.
struct TRawEntry
{
    // The key left of the equals sign in the language file. AddEntry() cuts a line at its first
    // '=' and trims the name, so a key must hold no '=' and no outer blanks to be read back
    // unchanged. Nothing here looks for repeats: a key standing twice gives two entries.
    const char* name;
    // Keep this text ASCII. CreateDefaultLanguageFile() passes it through GB18030 bytes, and the
    // custom section's name converts to locale 0, so those bytes are read back as ISO-8859-1. The
    // two encodings agree only on ASCII: an é would leave as the bytes A8 A6 and come back as two
    // other characters.
    const char* english;
    // Carries the same %1 and %2 markers as the English text, as resNetQueryFirst shows, so that
    // the same arguments fit either language. A row without this member would still compile: the
    // pointer would be null, fromUtf8() would give a null string, and the file would hold an empty
    // pair of quotes.
    const char* chinese;
};

// Texts are exact: some end in a blank that must survive.
constexpr TRawEntry rawTable[] = {
    {"_Translator", "Official English - kelmon", "简体中文 - kelmon"},
    {"resCANnormal", "normal", "正常"},
    {"resCANoverflow", "overflow", "溢出"},
    {"resConnected", "connected", "已连接"},
    {"resCptActionEnCfg", "Enter Cfg Mode", "进入配置状态"},
    {"resCptActionEntm", "Exit Cfg Mode", "退出配置状态"},
    {"resCptActionExport", "Export", "导出"},
    {"resCptActionRenova", "Fw Update", "固件升级"},
    {"resCptActionImport", "Import", "导入"},
    {"resCptActionLoadFile", "Execute import", "执行导入"},
    {"resCptActionSaveFile", "Execute export", "执行导出"},
    {"resCptActionSearch", "Search Dev", "刷新设备列表"},
    {"resCptActionSend", "Send(Ctrl+Enter)", "发送（Ctrl+Enter）"},
    {"resCptActionUartClose", "Close Serial", "关闭串口"},
    {"resCptActionUartOpen", "Open Serial", "打开串口"},
    {"resCptActionUartQuery", "Query Params", "读取参数"},
    {"resCptActionUseUart", "By UART", "通过串口操作"},
    {"resCptActionUseUdp", "By UDP", "通过网络操作"},
    {"resCptAutoSingle", "Auto Select Single", "自动单选"},
    {"resCptbtnSet", "[Set all parameters]", "[一键设置所有参数]"},
    {"resCptClear", "Clear", "清空"},
    {"resCptClearLvDevs", "Clear List", "清空列表"},
    {"resCptcxBtnClearAll", "Clear All", "清除所有"},
    {"resCptcxBtnID", "Node ID", "节点ID"},
    {"resCptcxBtnRecover", "Recover set", "恢复设置"},
    {"resCptcxBtnRestart", "Restart", "重启"},
    {"resCptcxBtnRun", "Run", "运行"},
    {"resCptcxBtnSaveas", "Save As File", "导出到文件"},
    {"resCptcxBtnStop", "Stop", "停止"},
    {"resCptcxBtnVer", "Version", "固件版本"},
    {"resCptcxButtonStartUp", "Start upgrade", "开始升级"},
    {"resCptcxCheckBoxNoChkMac", "Do not veify MAC", "不校验MAC"},
    {"resCptcxcheckFP", "Fixed point", "定点"},
    {"resCptcxcheckMaster", "Master machine", "主机"},
    {"resCptcxcheckSlave", "Slave machine", "从机"},
    {"resCptcxcheckTrans", "Trans", "透传"},
    {"resCptcxdtw_00", "Serial TX buffer", "串口发送缓冲区"},
    {"resCptcxdtw_01", "CAN1 TX buffer", "CAN1发送缓冲区"},
    {"resCptcxdtw_02", "Serial RX buffer", "串口接收缓冲区"},
    {"resCptcxdtw_03", "CAN1 RX buffer", "CAN1接收缓冲区"},
    {"resCptcxdtw_04", "Number of CAN1 receiving filter frames", "CAN1 接收过滤帧数量"},
    {"resCptcxdtw_0B", "Number of CAN1 receiving packet", "CAN1接收包数量"},
    {"resCptcxdtw_0C", "Number of CAN1 transmitting packet", "CAN1发送包数量"},
    {"resCptcxdtw_0D", "Length of serial RXD", "串口接收数据长度"},
    {"resCptcxdtw_0E", "Length of serial TXD", "串口发送数据长度"},
    {"resCptcxdtw_10", "Connect status of CAN1 socketA ", "CAN1 socketA连接状态"},
    {"resCptcxdtw_11", "Connect status of CAN1 socketB", "CAN1 socketB连接状态"},
    {"resCptcxdtw_12", "Connect status of serial socketA ", "串口socketA连接状态 "},
    {"resCptcxdtw_13", "Connect status of serial socketB", "串口socketB连接状态 "},
    {"resCptcxdtw_20", "CAN2 TX buffer", "CAN2发送缓冲区"},
    {"resCptcxdtw_21", "CAN2 RX buffer", "CAN2接收缓冲区"},
    {"resCptcxdtw_22", "Number of CAN2 receiving filter frames", "CAN2接收过滤帧数量"},
    {"resCptcxdtw_25", "Number of CAN2 receiving packet", "CAN2接收包数量"},
    {"resCptcxdtw_26", "Number of CAN2 transmitting packet", "CAN2发送包数量"},
    {"resCptcxdtw_27", "Connect status of CAN2 socketA ", "CAN2 socketA连接状态"},
    {"resCptcxdtw_28", "Connect status of CAN2 socketB", "CAN2 socketB连接状态"},
    {"resCptcxGBoxImport", "Import", "导入"},
    {"resCptcxgroupBase", "Base set", "基本设置"},
    {"resCptcxGroupBoxDevs", "Device List", "设备列表"},
    {"resCptcxLabelDevIp", "Device IP:", "设备 IP:"},
    {"resCptcxLabelDevMac", "Device MAC:", "设备 MAC:"},
    {"resCptcxLabelFile", "Firmware:", "固件路径:"},
    {"resCptcxLabelLoIp", "Local IP", "本机 IP"},
    {"resCptcxtxtBaud", "Baud rate", "波特率"},
    {"resCptcxtxtChannel", "Channel (0-127):", "信道 (0-127):"},
    {"resCptcxtxtDestination", "Destination address:", "目标地址:"},
    {"resCptcxtxtDEW", "Data encryption word:", "数据加密字:"},
    {"resCptcxtxtFec", "FEC :", "前向纠错:"},
    {"resCptcxtxtFlow", "Flow Control", "流控"},
    {"resCptcxtxtMSMachine", "Master/slave machines:", "主/从机:"},
    {"resCptcxtxtMSMODE", "Master/Slave mode:", "主从模式:"},
    {"resCptcxtxtPDS", "Parity/Data/Stop", "校验/数据/停止"},
    {"resCptcxtxtPowermode", "Power mode:", "功耗模式:"},
    {"resCptcxtxtPwr", "Transmitted power:", "发射功率:"},
    {"resCptcxtxtRepeatInterval", "Repeat interval:", "重发间隔:"},
    {"resCptcxtxtRepeatNo", "Repeat No.:", "重发次数:"},
    {"resCptcxtxtSpeedClass", "Speed class:", "速率等级:"},
    {"resCptcxtxtWakeupinterval", "Wake up interval:", "唤醒间隔:"},
    {"resCptcxtxtWMODE", "Work mode:", "工作模式:"},
    {"resCptcxVGridCateRow_Can", "Status Monitor", "状态监控"},
    {"resCptdxBarLargeButtonLang", "Language", "语言"},
    {"resCptExportFile", "Specify file name:", "指定文件名"},
    {"resCptFwForm", "Firmware upgrade", "固件升级"},
    {"resCptImportFile", "Select the import file:", "选择导入文件"},
    {"resCptLvDevIP", "IP", "IP"},
    {"resCptLvDevMAC", "MAC", "MAC"},
    {"resCptLvDevName", "Name", "名称"},
    {"resCptLvDevSel", "Sel", "选中"},
    {"resCptLvDevVer", "Ver", "版本"},
    {"resCptSelectAll", "Select All", "全选"},
    {"resCptSelectInvert", "Invert", "反选"},
    {"resDevDiffNetwork",
     "The device is not working in the same network with PC, so it is unable to be operated ",
     "此设备和PC不在同一网段,无法操作"},
    {"resDevsSelectedNum", "Devices Selected number", "设备选中个数"},
    {"resFailure", "failure", "失败"},
    {"resFwTagNotMatch", "Firmware does not match", "固件标识不匹配"},
    {"resRenova", "firmware upgrade", "固件升级"},
    {"resRenova1EnterState", "1. Enter upgrade state", "1. 进入升级状态"},
    {"resRenova2VerifyInfo", "2. Verify upgrade info", "2. 验证升级信息"},
    {"resRenova3TransferFile", "3. Transfer the file", "3. 传输固件"},
    {"resHintLvDevs", "Right click on the device", "右键点击设备"},
    {"resInformationText", "Are you sure to restore the factory setting?", "确定要恢复出厂设置吗？"},
    {"resInformationtitle", "Information tips", "信息提示"},
    {"resMacNotMatch", "MAC does not match", "MAC不匹配"},
    {"resNoSelectedHint", "Only send instruction to the selected devices,but none is selected now",
     "只向选中的设备发送指令,当前无选中的设备"},
    {"resOutTime", "Timeout", "超时"},
    {"resParamArea", "Params", "参数区"},
    {"resParamArea2", "Params -- Please check the parameters to be exported", "参数区 -- 请勾选要导出的参数"},
    {"resParamsQueryFromDevice", "Params request from the device", "从设备读取到的参数"},
    {"resPlsWait", "Please wait patiently...", "请耐心等待"},
    {"resPlsWaitMoment", "Please wait a moment", "请稍等"},
    {"resPortBeOccupied", "Port is occupied", "端口被占用"},
    {"resQueryFail", "Query fail", "查询失败"},
    {"resQuerySuccess", "Query success", "查询成功"},
    {"resRequestFile", "Request file", "请求文件"},
    {"resRequestTimedOut", "Request Timed Out", "请求超时"},
    {"resSelectedEffect", "Operation effect all selected devices.please reboot after operate",
     "操作会对所有选中的设备生效。修改参数后需重启。"},
    {"resSetFail", "Set fail", "设置失败"},
    {"resSetSuccess", "Set success", "设置成功"},
    {"resSpecifyCorrectFile", "Please specify correct file", "请指定正确的文件"},
    {"resSuccess", "success", "成功"},
    {"resUartEffectDevsHint", "After modify, please reboot to take effect.",
     "下列参数修改后,需重启才能生效。"},
    {"resununited", "ununited", "未连接"},
};

// Texts of this program beyond the built-in set, in the order they are written after it.
constexpr TRawEntry addedTable[] = {
    {"resCptProfile", "Profile", "参数档案"},
    {"resCptProfileImport", "Import profile...", "导入参数档案..."},
    {"resCptProfileExport", "Export profile...", "导出参数档案..."},
    {"resProfileImported", "Profile shown in the panel: %1", "面板已显示参数档案：%1"},
    {"resProfileExported", "Panel values saved as profile: %1", "面板参数已保存为档案：%1"},
    {"resProfileNothing", "The panel shows no value to save", "面板上没有可保存的参数"},
    {"resOneKeySetStopped",
     "One-key set stopped. Written: %1. Not written: %2. The module was not restarted and keeps running "
     "with its old values.",
     "一键设置已中止。已写入：%1。未写入：%2。模块未重启，仍按原参数运行。"},
    {"resNetModuleOutcome", "%1: %2", "%1：%2"},
    {"resNetQueryFirst", "%1 modules selected: the panel shows the first, %2",
     "已选中 %1 个模块：参数区显示第一个，%2"},
    {"resNetSetDone", "all parameters set, module restarted", "所有参数已设置，模块已重启"},
    {"resNetNoAnswer", "No answer to AT+%1.", "AT+%1 无应答。"},
    {"resNetRestartNoAnswer", "all parameters set, but no answer to the restart (AT+Z)",
     "所有参数已设置，但重启指令 (AT+Z) 无应答"},
    {"resNetRestartRefused", "all parameters set, but the restart (AT+Z) was refused",
     "所有参数已设置，但重启指令 (AT+Z) 被拒绝"},
    {"resCptUartSettings", "Serial port settings", "设置串口参数"},
    {"resCptUartPort", "Port", "串口号"},
    {"resCptUartBaud", "Baud rate", "波特率"},
    {"resCptUartParity", "Parity", "校验位"},
    {"resCptUartByteSize", "Data bits", "数据位"},
    {"resCptUartStopBits", "Stop bits", "停止位"},
    {"resCptUartFlow", "Flow control", "流控"},
    {"resCptSearchSettings", "Search settings", "设置搜索参数"},
    {"resCptSearchWord", "Search word", "搜索字"},
    {"resCptSearchPort", "Port", "端口号"},
    {"resCptSoftCfgMerge", "Merged AT sending", "AT指令合并发送"},
    {"resCptSoftCfgCount", "Max. commands merged", "最大合并条数"},
    {"resCptSoftCfgBytes", "Max. bytes", "最长字节（Bytes）"},
    {"resCptSoftCfgInterval", "Send interval (ms)", "发送间隔（毫秒）"},
    {"resCptFindDevice", "Find device ...", "查找设备..."},
    {"resCptLvWeb", "Open web page", "打开网页"},
    {"resStatusPortClosed", "Port closed", "串口已关闭"},
    {"resStatusPortOpen", "Port %1 open", "串口 %1 已打开"},
    {"resStatusPortLost", "Port %1 lost", "串口 %1 已断开"},
    {"resStatusCfgUnknown", "Config mode: unknown", "配置状态：未知"},
    {"resStatusCfgOn", "Config mode: entered", "配置状态：已进入"},
    {"resStatusCfgOff", "Config mode: left", "配置状态：已退出"},
    {"resStatusCfgFailed", "Config mode: entry failed", "配置状态：进入失败"},
    {"resScriptExists", "%1 already exists. Replace its rows, or append these after them?",
     "%1 已存在。替换其中的行，还是追加在其后？"},
    {"resScriptReplace", "Replace", "替换"},
    {"resScriptAppend", "Append", "追加"},
    {"resServerNotStarted", "The upgrade server cannot start: %1", "升级服务器无法启动：%1"},
};

// Decodes the rows from first up to, but not including, last. Both pointers must belong to the
// same table, as std::begin and std::end give them; equal pointers give an empty list. Narrow
// literals have to be compiled as UTF-8, because fromUtf8() would misread the Chinese texts in
// another encoding.
QList<TLanguageResEntry> entriesOf(const TRawEntry* first, const TRawEntry* last)
{
    QList<TLanguageResEntry> entries;
    // The braces follow the member order of TLanguageResEntry: the row for resCANnormal becomes
    // name "resCANnormal", english "normal", chinese "正常". Nothing is trimmed, so "Connect status
    // of CAN1 socketA " keeps its last blank.
    for (const TRawEntry* raw = first; raw != last; ++raw)
        entries.append(
            {QString::fromUtf8(raw->name), QString::fromUtf8(raw->english), QString::fromUtf8(raw->chinese)});
    return entries;
}

} // namespace

// Returns the same list on each call, so a reference into it stays valid until static objects are
// destroyed. The added texts are absent here: whoever needs resCptProfile, for one, must ask
// EveryLanguageRes().
const QList<TLanguageResEntry>& LanguageResTable()
{
    // Being local, the list is built at the first call, so a static object in another source file
    // can ask for it during its own construction. The language lets one thread build it while
    // others wait.
    static const QList<TLanguageResEntry> table = entriesOf(std::begin(rawTable), std::end(rawTable));
    return table;
}

// DefaultSections() walks this list once and fills the Chinese and the English section together,
// so a row put into addedTable reaches both without further code.
const QList<TLanguageResEntry>& EveryLanguageRes()
{
    // The call builds the first list if it does not exist yet, so the two functions may be called
    // in either order. The plus makes a new list and leaves the first one alone; the added entries
    // start at index LanguageResTable().size(), where resCptProfile stands.
    static const QList<TLanguageResEntry> table =
        LanguageResTable() + entriesOf(std::begin(addedTable), std::end(addedTable));
    return table;
}
