/*
 * Holds the main window's texts as constants, each pairing a key, spelled like the constant
 * itself, with its English wording. Code passes a constant to GetResString and shows the text it
 * gets back. Texts with %1 or %2 are patterns: the caller fills the markers through QString::arg,
 * as TModuleCommands::ForModule does with resNetModuleOutcome. A translated text has to keep the
 * same markers, because arg leaves out a value for which it finds no marker. Being inline
 * constexpr, the constants can be included in several source files without clashing definitions.
 */
#pragma once

#include "uCommonRes.h"
#include "uResString.h"

// Texts the main window shows from its own logic.
inline constexpr TResString resQueryFail{"resQueryFail", "Query fail"};
inline constexpr TResString resQuerySuccess{"resQuerySuccess", "Query success"};
inline constexpr TResString resRequestTimedOut{"resRequestTimedOut", "Request Timed Out"};
inline constexpr TResString resSetFail{"resSetFail", "Set fail"};
inline constexpr TResString resSetSuccess{"resSetSuccess", "Set success"};
inline constexpr TResString resInformationtitle{"resInformationtitle", "Information tips"};
// Set as the parameter box's title again whenever the import panel is shown or hidden, in
// TfrmMain::ActionImportExecute.
inline constexpr TResString resParamArea{"resParamArea", "Params"};
inline constexpr TResString resInformationText{"resInformationText",
                                               "Are you sure to restore the factory setting?"};

// Texts added to the built-in ones; the language table gives each its Chinese text too.
inline constexpr TResString resOneKeySetStopped{
    "resOneKeySetStopped",
    "One-key set stopped. Written: %1. Not written: %2. The module was not restarted: it "
    "is left in config mode, and the written values take effect only when it restarts."};
// A state-changing order sent once and never answered: whether the module carried it out is unknown.
inline constexpr TResString resNotConfirmed{"resNotConfirmed", "Not confirmed"};
// TModuleCommands::OneKeySet shows this as a failed outcome when it is given no values, and
// returns before it takes a turn, so neither an order nor a restart goes out.
inline constexpr TResString resSetNothing{
    "resSetNothing", "Nothing to set: the panel shows no value. Read the module or choose values first."};
// Closing the window while modules are in config mode or one-key sets run.
inline constexpr TResString resClosingStopsSets{
    "resClosingStopsSets",
    "Closing: running one-key sets stop after the order on their way, then the modules leave config mode"};
// The counterpart of resModuleStaysInConfig: which of the two fits depends on whether AT+ENTM was
// answered before the window closed.
inline constexpr TResString resModuleLeftConfig{"resModuleLeftConfig", "config mode left (AT+ENTM answered)"};
inline constexpr TResString resModuleStaysInConfig{
    "resModuleStaysInConfig", "left in config mode: no answer to AT+ENTM before the window closed"};
// Network modules worked from the panel, each outcome line naming its module.
inline constexpr TResString resNetModuleOutcome{"resNetModuleOutcome", "%1: %2"};
// %1 is the number of targets and %2 the first one's caption. TModuleCommands::QueryFirst fills
// them by two chained arg calls, each replacing the lowest marker left, so the count has to come
// first: with three modules selected the line starts with "3 modules selected".
inline constexpr TResString resNetQueryFirst{"resNetQueryFirst",
                                             "%1 modules selected: the panel shows the first, %2"};
inline constexpr TResString resNetSetDone{"resNetSetDone", "all parameters set, module restarted"};
// The text already holds the AT+ prefix, so %1 takes the bare command word: ENTM gives "No answer
// to AT+ENTM."
inline constexpr TResString resNetNoAnswer{"resNetNoAnswer", "No answer to AT+%1."};
// Kept apart from resNetRestartRefused: without an answer the restart may still have happened,
// while a refusal is a definite reply. In both cases the parameters themselves were set.
inline constexpr TResString resNetRestartNoAnswer{
    "resNetRestartNoAnswer",
    "all parameters set, but no answer to the restart (AT+Z): not confirmed that the module restarted"};
inline constexpr TResString resNetRestartRefused{"resNetRestartRefused",
                                                 "all parameters set, but the restart (AT+Z) was refused"};
// The question names its two choices, so its wording and the captions resScriptReplace and
// resScriptAppend have to stay in step, in each language.
inline constexpr TResString resScriptExists{
    "resScriptExists", "%1 already exists. Replace its rows, or append these after them?"};
inline constexpr TResString resScriptReplace{"resScriptReplace", "Replace"};
inline constexpr TResString resScriptAppend{"resScriptAppend", "Append"};
// %2 counts the rows left over, not the script's total: a script of 120 rows of which the panel
// took 100 gives 100 and 20.
inline constexpr TResString resScriptRowsLeft{
    "resScriptRowsLeft",
    "The panel took the script's first %1 rows; the %2 rows after them were not loaded."};
inline constexpr TResString resCptUartSettings{"resCptUartSettings", "Serial port settings"};
inline constexpr TResString resCptUartPort{"resCptUartPort", "Port"};
inline constexpr TResString resCptUartBaud{"resCptUartBaud", "Baud rate"};
inline constexpr TResString resCptUartParity{"resCptUartParity", "Parity"};
inline constexpr TResString resCptUartByteSize{"resCptUartByteSize", "Data bits"};
inline constexpr TResString resCptUartStopBits{"resCptUartStopBits", "Stop bits"};
inline constexpr TResString resCptUartFlow{"resCptUartFlow", "Flow control"};
inline constexpr TResString resCptSearchSettings{"resCptSearchSettings", "Search settings"};
inline constexpr TResString resCptSearchWord{"resCptSearchWord", "Search word"};
inline constexpr TResString resCptSearchPort{"resCptSearchPort", "Port"};
inline constexpr TResString resCptSoftCfgMerge{"resCptSoftCfgMerge", "Merged AT sending"};
inline constexpr TResString resCptSoftCfgCount{"resCptSoftCfgCount", "Max. commands merged"};
inline constexpr TResString resCptSoftCfgBytes{"resCptSoftCfgBytes", "Max. bytes"};
inline constexpr TResString resCptSoftCfgInterval{"resCptSoftCfgInterval", "Send interval (ms)"};
inline constexpr TResString resCptcxGroupBoxDevs{"resCptcxGroupBoxDevs", "Device List"};
inline constexpr TResString resCptdxBarLargeButtonLang{"resCptdxBarLargeButtonLang", "Language"};
inline constexpr TResString resCptImportFile{"resCptImportFile", "Select the import file:"};
inline constexpr TResString resCptFindDevice{"resCptFindDevice", "Find device ..."};
inline constexpr TResString resCptLvWeb{"resCptLvWeb", "Open web page"};
inline constexpr TResString resCptActionUartQuery{"resCptActionUartQuery", "Query Params"};
inline constexpr TResString resCptActionRenova{"resCptActionRenova", "Fw Update"};
inline constexpr TResString resStatusPortClosed{"resStatusPortClosed", "Port closed"};
inline constexpr TResString resStatusPortOpen{"resStatusPortOpen", "Port %1 open"};
inline constexpr TResString resStatusPortLost{"resStatusPortLost", "Port %1 lost"};
// Four texts for one state: a mode that is not known and an entry that failed are told apart from
// a mode that was left.
inline constexpr TResString resStatusCfgUnknown{"resStatusCfgUnknown", "Config mode: unknown"};
inline constexpr TResString resStatusCfgOn{"resStatusCfgOn", "Config mode: entered"};
inline constexpr TResString resStatusCfgOff{"resStatusCfgOff", "Config mode: left"};
inline constexpr TResString resStatusCfgFailed{"resStatusCfgFailed", "Config mode: entry failed"};

// The log saved to a file.
inline constexpr TResString resCptSaveLog{"resCptSaveLog", "Save Log"};
// Qt's file dialog syntax: ;; separates the entries and the patterns stand in parentheses. A
// translation may change the words but not the separators or patterns.
inline constexpr TResString resLogFilter{"resLogFilter", "Text file (*.txt);;All File (*.*)"};
inline constexpr TResString resLogFileHead{"resLogFileHead", "Log of %1, saved %2"};
inline constexpr TResString resLogSaved{"resLogSaved", "Log saved to %1"};
// %1 is the file and %2 the reason. Filling both in one arg call keeps a file name that itself
// contains %2 from being taken for the second marker.
inline constexpr TResString resLogNotSaved{"resLogNotSaved", "The log cannot be saved to %1: %2"};

// Parameter profiles.
inline constexpr TResString resCptProfile{"resCptProfile", "Profile"};
inline constexpr TResString resCptProfileImport{"resCptProfileImport", "Import profile..."};
inline constexpr TResString resCptProfileExport{"resCptProfileExport", "Export profile..."};
inline constexpr TResString resProfileImported{"resProfileImported", "Profile shown in the panel: %1"};
inline constexpr TResString resProfileExported{"resProfileExported", "Panel values saved as profile: %1"};
inline constexpr TResString resProfileNothing{"resProfileNothing", "The panel shows no value to save"};
inline constexpr TResString resProfileFilter{"resProfileFilter",
                                             "Parameter profile (*.profile);;All File (*.*)"};

// Names that assistive tools give controls without a caption; a script row's names carry its number.
inline constexpr TResString resNameLog{"resNameLog", "Log"};
inline constexpr TResString resNameSendText{"resNameSendText", "Text to send"};
inline constexpr TResString resNameFindNext{"resNameFindNext", "Find next"};
inline constexpr TResString resNameMoreButtons{"resNameMoreButtons", "More buttons"};
// In this and the row names after it %1 is the row's number, which keeps the names of the same
// control in different rows distinct: row 3 gives "Row 3 chosen".
inline constexpr TResString resNameRowChoose{"resNameRowChoose", "Row %1 chosen"};
inline constexpr TResString resNameRowCommand{"resNameRowCommand", "Row %1 command"};
inline constexpr TResString resNameRowHex{"resNameRowHex", "Row %1 hex"};
inline constexpr TResString resNameRowEnter{"resNameRowEnter", "Row %1 line end"};
inline constexpr TResString resNameRowDelay{"resNameRowDelay", "Row %1 delay ms"};
inline constexpr TResString resNameRowNumber{"resNameRowNumber", "Row %1 number"};

// Window texts beyond the original translation tables.
inline constexpr TResString resCptActionSetCare{"resCptActionSetCare", "Command set"};
inline constexpr TResString resSetCareMessage{"resSetCareMessage", "AT command set maintenance"};
inline constexpr TResString resCptActionParamsIE{"resCptActionParamsIE", "Params import/export"};
inline constexpr TResString resCptActionSoftCfg{"resCptActionSoftCfg", "Software settings"};
inline constexpr TResString resHintbtnSet{
    "resHintbtnSet", "Click this button to send every parameter of the panel to the connected device"};
inline constexpr TResString resCptPopupMenuLv{"resCptPopupMenuLv", "Module operations"};
inline constexpr TResString resCptLvDevOperation{"resCptLvDevOperation", "Operation"};
inline constexpr TResString resCptFrmView{"resCptFrmView", "Properties"};
inline constexpr TResString resScriptFilter{"resScriptFilter", "Bin File (*.ini)"};
// A single filter entry; to offer it after another one, ;; has to stand between them, as in
// resLogFilter.
inline constexpr TResString resAllFileFilter{"resAllFileFilter", "All File (*.*)"};
