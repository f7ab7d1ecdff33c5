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
inline constexpr TResString resHistoryNotRead{"resHistoryNotRead", "The records cannot be read: %1"};
inline constexpr TResString resHistoryNotSaved{"resHistoryNotSaved", "The file cannot be written: %1"};
