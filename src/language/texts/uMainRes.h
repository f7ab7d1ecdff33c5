#pragma once

#include "uCommonRes.h"
#include "uResString.h"

// Texts the main window shows from its own logic.
TARVO_TEXT(resQueryFail, "Query fail");
TARVO_TEXT(resQuerySuccess, "Query success");
TARVO_TEXT(resRequestTimedOut, "Request Timed Out");
TARVO_TEXT(resSetFail, "Set fail");
TARVO_TEXT(resSetSuccess, "Set success");
TARVO_TEXT(resInformationtitle, "Information tips");
TARVO_TEXT(resParamArea, "Params");
TARVO_TEXT(resInformationText, "Are you sure to restore the factory setting?");

// Texts added to the built-in ones.
TARVO_TEXT(resOneKeySetStopped,
           "One-key set stopped. Written: %1. Not written: %2. The module was not restarted: it "
           "is left in config mode, and the written values take effect only when it restarts.");
// A state-changing order sent once and never answered: whether the module carried it out is unknown.
TARVO_TEXT(resNotConfirmed, "Not confirmed");
TARVO_TEXT(resSetNothing,
           "Nothing to set: the panel shows no value. Read the module or choose values first.");
// Closing the window while modules are in config mode or one-key sets run.
TARVO_TEXT(
    resClosingStopsSets,
    "Closing: running one-key sets stop after the order on their way, then the modules leave config mode");
TARVO_TEXT(resModuleLeftConfig, "config mode left (AT+ENTM answered)");
TARVO_TEXT(resModuleStaysInConfig, "left in config mode: no answer to AT+ENTM before the window closed");
// Network modules worked from the panel, each outcome line naming its module.
TARVO_TEXT(resNetModuleOutcome, "%1: %2");
TARVO_TEXT(resNetQueryFirst, "%1 modules selected: the panel shows the first, %2");
TARVO_TEXT(resNetSetDone, "all parameters set, module restarted");
TARVO_TEXT(resNetNoAnswer, "No answer to AT+%1.");
TARVO_TEXT(
    resNetRestartNoAnswer,
    "all parameters set, but no answer to the restart (AT+Z): not confirmed that the module restarted");
TARVO_TEXT(resNetRestartRefused, "all parameters set, but the restart (AT+Z) was refused");
TARVO_TEXT(resScriptExists, "%1 already exists. Replace its rows, or append these after them?");
TARVO_TEXT(resScriptReplace, "Replace");
TARVO_TEXT(resScriptAppend, "Append");
TARVO_TEXT(resScriptRowsLeft,
           "The panel took the script's first %1 rows; the %2 rows after them were not loaded.");
TARVO_TEXT(resCptUartSettings, "Serial port settings");
TARVO_TEXT(resCptUartPort, "Port");
TARVO_TEXT(resCptUartBaud, "Baud rate");
TARVO_TEXT(resCptUartParity, "Parity");
TARVO_TEXT(resCptUartByteSize, "Data bits");
TARVO_TEXT(resCptUartStopBits, "Stop bits");
TARVO_TEXT(resCptUartFlow, "Flow control");
TARVO_TEXT(resCptSearchSettings, "Search settings");
TARVO_TEXT(resCptSearchWord, "Search word");
TARVO_TEXT(resCptSearchPort, "Port");
TARVO_TEXT(resCptSoftCfgMerge, "Merged AT sending");
TARVO_TEXT(resCptSoftCfgCount, "Max. commands merged");
TARVO_TEXT(resCptSoftCfgBytes, "Max. bytes");
TARVO_TEXT(resCptSoftCfgInterval, "Send interval (ms)");
TARVO_TEXT(resCptcxGroupBoxDevs, "Device List");
TARVO_TEXT(resCptdxBarLargeButtonLang, "Language");
TARVO_TEXT(resCptImportFile, "Select the import file:");
TARVO_TEXT(resCptFindDevice, "Find device ...");
TARVO_TEXT(resCptLvWeb, "Open web page");
TARVO_TEXT(resCptActionUartQuery, "Query Params");
TARVO_TEXT(resCptActionRenova, "Fw Update");
TARVO_TEXT(resStatusPortClosed, "Port closed");
TARVO_TEXT(resStatusPortOpen, "Port %1 open");
TARVO_TEXT(resStatusPortLost, "Port %1 lost");
TARVO_TEXT(resStatusCfgUnknown, "Config mode: unknown");
TARVO_TEXT(resStatusCfgOn, "Config mode: entered");
TARVO_TEXT(resStatusCfgOff, "Config mode: left");
TARVO_TEXT(resStatusCfgFailed, "Config mode: entry failed");

// The log saved to a file.
TARVO_TEXT(resCptSaveLog, "Save Log");
TARVO_TEXT(resLogFilter, "Text file (*.txt);;All File (*.*)");
TARVO_TEXT(resLogFileHead, "Log of %1, saved %2");
TARVO_TEXT(resLogSaved, "Log saved to %1");
TARVO_TEXT(resLogNotSaved, "The log cannot be saved to %1: %2");

// Parameter profiles.
TARVO_TEXT(resCptProfile, "Profile");
TARVO_TEXT(resCptProfileImport, "Import profile...");
TARVO_TEXT(resCptProfileExport, "Export profile...");
TARVO_TEXT(resProfileImported, "Profile shown in the panel: %1");
TARVO_TEXT(resProfileExported, "Panel values saved as profile: %1");
TARVO_TEXT(resProfileNothing, "The panel shows no value to save");
TARVO_TEXT(resProfileFilter, "Parameter profile (*.profile);;All File (*.*)");

// Names that assistive tools give controls without a caption; a script row's names carry its number.
TARVO_TEXT(resNameLog, "Log");
TARVO_TEXT(resNameSendText, "Text to send");
TARVO_TEXT(resNameFindNext, "Find next");
TARVO_TEXT(resNameMoreButtons, "More buttons");
TARVO_TEXT(resNameRowChoose, "Row %1 chosen");
TARVO_TEXT(resNameRowCommand, "Row %1 command");
TARVO_TEXT(resNameRowHex, "Row %1 hex");
TARVO_TEXT(resNameRowEnter, "Row %1 line end");
TARVO_TEXT(resNameRowDelay, "Row %1 delay ms");
TARVO_TEXT(resNameRowNumber, "Row %1 number");

// Window texts beyond the original translation tables.
TARVO_TEXT(resCptActionSetCare, "Command set");
TARVO_TEXT(resSetCareMessage, "AT command set maintenance");
TARVO_TEXT(resCptActionParamsIE, "Params import/export");
TARVO_TEXT(resCptActionSoftCfg, "Software settings");
TARVO_TEXT(resHintbtnSet, "Click this button to send every parameter of the panel to the connected device");
TARVO_TEXT(resCptPopupMenuLv, "Module operations");
TARVO_TEXT(resCptLvDevOperation, "Operation");
TARVO_TEXT(resCptFrmView, "Properties");
TARVO_TEXT(resScriptFilter, "Bin File (*.ini)");
TARVO_TEXT(resAllFileFilter, "All File (*.*)");
