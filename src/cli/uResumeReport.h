#pragma once

#include "uReportWriter.h"

#include <QSet>
#include <QString>

// The units an earlier run's report shows as passed (result "ok"): by MAC where the row has one,
// else by link; and those rows themselves.
struct TResumeReport
{
    QSet<QString> PassedKeys;
    TCarriedRows Passed;
};

// Reads a report in any of the three forms, whichever the file holds. Throws ECliError (ecUsage)
// when it cannot be read or is no report.
TResumeReport LoadResumeReport(const QString& AsFileName);
