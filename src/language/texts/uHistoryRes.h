#pragma once

#include "uResString.h"

// The History view. Like the profile texts, these are not among the language file's built-in
// strings; a language section translates them under these names.
TARVO_TEXT(resCptHistory, "History");
TARVO_TEXT(resCptHistoryMac, "MAC");
TARVO_TEXT(resCptHistorySince, "Since");
TARVO_TEXT(resCptHistoryAll, "All results");
TARVO_TEXT(resCptHistoryPassed, "Passed");
TARVO_TEXT(resCptHistoryFailed, "Failed");
TARVO_TEXT(resCptHistoryRefresh, "Refresh");
TARVO_TEXT(resCptHistoryExport, "Export CSV...");
TARVO_TEXT(resHistoryColumns, "Time,Station,Tool,Kind,MAC,Link,Version,Result,Error");
// A language file of an older program translates the columns above without this one.
TARVO_TEXT(resHistoryColumnUndelivered, "Not delivered");
TARVO_TEXT(resCptHistoryUndelivered, "Not delivered");
TARVO_TEXT(resHistoryNotRead, "The records cannot be read: %1");
TARVO_TEXT(resHistoryNotSaved, "The file cannot be written: %1");

// The kinds and results a record names, as the table shows them: in English as stored, so that what
// the table shows is what the export and tarvo records show; a result not listed here is shown as
// recorded.
TARVO_TEXT(resHistoryKindConfig, "config");
TARVO_TEXT(resHistoryKindRead, "read");
TARVO_TEXT(resHistoryKindUpgrade, "upgrade");
TARVO_TEXT(resHistoryResultOk, "ok");
TARVO_TEXT(resHistoryResultFailed, "failed");
TARVO_TEXT(resHistoryResultNoAnswer, "no answer");
TARVO_TEXT(resHistoryResultNoLink, "no link");
TARVO_TEXT(resHistoryResultBadValue, "bad value");
TARVO_TEXT(resHistoryResultInterrupted, "interrupted");
TARVO_TEXT(resHistoryResultStopped, "stopped");
