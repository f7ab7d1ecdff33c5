#pragma once

#include "uResString.h"

// The captions the window sets on its controls at each change of language, by control name.
TARVO_TEXT(resCptActionEnCfg, "Enter Cfg Mode");
TARVO_TEXT(resCptActionEntm, "Exit Cfg Mode");
TARVO_TEXT(resCptActionExport, "Export");
TARVO_TEXT(resCptActionImport, "Import");
TARVO_TEXT(resCptActionLoadFile, "Execute import");
TARVO_TEXT(resCptActionSaveFile, "Execute export");
TARVO_TEXT(resCptActionSearch, "Search Dev");
TARVO_TEXT(resCptActionSend, "Send(Ctrl+Enter)");
TARVO_TEXT(resCptActionUartClose, "Close Serial");
TARVO_TEXT(resCptActionUartOpen, "Open Serial");
TARVO_TEXT(resCptActionUseUart, "By UART");
TARVO_TEXT(resCptActionUseUdp, "By UDP");
TARVO_TEXT(resCptAutoSingle, "Auto Select Single");
TARVO_TEXT(resCptbtnSet, "[Set all parameters]");
TARVO_TEXT(resCptClear, "Clear");
TARVO_TEXT(resCptClearLvDevs, "Clear List");
TARVO_TEXT(resCptcxBtnClearAll, "Clear All");
TARVO_TEXT(resCptcxBtnID, "Node ID");
TARVO_TEXT(resCptcxBtnRecover, "Recover set");
TARVO_TEXT(resCptcxBtnRestart, "Restart");
TARVO_TEXT(resCptcxBtnRun, "Run");
TARVO_TEXT(resCptcxBtnSaveas, "Save As File");
TARVO_TEXT(resCptcxBtnStop, "Stop");
TARVO_TEXT(resCptcxBtnVer, "Version");
TARVO_TEXT(resCptcxcheckFP, "Fixed point");
TARVO_TEXT(resCptcxcheckMaster, "Master machine");
TARVO_TEXT(resCptcxcheckSlave, "Slave machine");
TARVO_TEXT(resCptcxcheckTrans, "Trans");
TARVO_TEXT(resCptcxGBoxImport, "Import");
TARVO_TEXT(resCptcxgroupBase, "Base set");
TARVO_TEXT(resCptcxtxtBaud, "Baud rate");
TARVO_TEXT(resCptcxtxtChannel, "Channel (0-127):");
TARVO_TEXT(resCptcxtxtDestination, "Destination address:");
TARVO_TEXT(resCptcxtxtDEW, "Data encryption word:");
TARVO_TEXT(resCptcxtxtFec, "FEC :");
TARVO_TEXT(resCptcxtxtFlow, "Flow Control");
TARVO_TEXT(resCptcxtxtMSMachine, "Master/slave machines:");
TARVO_TEXT(resCptcxtxtMSMODE, "Master/Slave mode:");
TARVO_TEXT(resCptcxtxtPDS, "Parity/Data/Stop");
TARVO_TEXT(resCptcxtxtPowermode, "Power mode:");
TARVO_TEXT(resCptcxtxtPwr, "Transmitted power:");
TARVO_TEXT(resCptcxtxtRepeatInterval, "Repeat interval:");
TARVO_TEXT(resCptcxtxtRepeatNo, "Repeat No.:");
TARVO_TEXT(resCptcxtxtSpeedClass, "Speed class:");
TARVO_TEXT(resCptcxtxtWakeupinterval, "Wake up interval:");
TARVO_TEXT(resCptcxtxtWMODE, "Work mode:");
TARVO_TEXT(resCptLvDevIP, "IP");
TARVO_TEXT(resCptLvDevMAC, "MAC");
TARVO_TEXT(resCptLvDevName, "Name");
TARVO_TEXT(resCptLvDevSel, "Sel");
TARVO_TEXT(resCptLvDevVer, "Ver");
TARVO_TEXT(resCptSelectAll, "Select All");
TARVO_TEXT(resCptSelectInvert, "Invert");
TARVO_TEXT(resHintLvDevs, "Right click on the device");
