#pragma once

#include "uResString.h"

// The History view. Like the profile texts, these are not among the language file's built-in
// strings; a language section translates them under these names.
inline constexpr TResString resCptHistory{"resCptHistory", "History"};
inline constexpr TResString resCptHistoryMac{"resCptHistoryMac", "MAC"};
inline constexpr TResString resCptHistorySince{"resCptHistorySince", "Since"};
inline constexpr TResString resCptHistoryAll{"resCptHistoryAll", "All results"};
inline constexpr TResString resCptHistoryPassed{"resCptHistoryPassed", "Passed"};
inline constexpr TResString resCptHistoryFailed{"resCptHistoryFailed", "Failed"};
inline constexpr TResString resCptHistoryRefresh{"resCptHistoryRefresh", "Refresh"};
inline constexpr TResString resCptHistoryExport{"resCptHistoryExport", "Export CSV..."};
inline constexpr TResString resHistoryColumns{"resHistoryColumns",
                                              "Time,Station,Tool,Kind,MAC,Link,Version,Result,Error"};
// A language file of an older program translates the columns above without this one.
inline constexpr TResString resHistoryColumnUndelivered{"resHistoryColumnUndelivered", "Not delivered"};
inline constexpr TResString resCptHistoryUndelivered{"resCptHistoryUndelivered", "Not delivered"};
inline constexpr TResString resHistoryNotRead{"resHistoryNotRead", "The records cannot be read: %1"};
inline constexpr TResString resHistoryNotSaved{"resHistoryNotSaved", "The file cannot be written: %1"};

// The kinds and results a record names, as the table shows them: in English as stored, so that what
// the table shows is what the export and tarvo records show; a result not listed here is shown as
// recorded.
inline constexpr TResString resHistoryKindConfig{"resHistoryKindConfig", "config"};
inline constexpr TResString resHistoryKindRead{"resHistoryKindRead", "read"};
inline constexpr TResString resHistoryKindUpgrade{"resHistoryKindUpgrade", "upgrade"};
inline constexpr TResString resHistoryResultOk{"resHistoryResultOk", "ok"};
inline constexpr TResString resHistoryResultFailed{"resHistoryResultFailed", "failed"};
inline constexpr TResString resHistoryResultNoAnswer{"resHistoryResultNoAnswer", "no answer"};
inline constexpr TResString resHistoryResultNoLink{"resHistoryResultNoLink", "no link"};
inline constexpr TResString resHistoryResultBadValue{"resHistoryResultBadValue", "bad value"};
inline constexpr TResString resHistoryResultInterrupted{"resHistoryResultInterrupted", "interrupted"};
inline constexpr TResString resHistoryResultStopped{"resHistoryResultStopped", "stopped"};
