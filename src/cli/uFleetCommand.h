#pragma once

#include "uCliRecording.h"
#include "uFleetRunner.h"
#include "uResumeReport.h"

#include <optional>

class TCliArgs;
class TFleetProgress;

// What the fleet commands share once their units are known: the report written as each unit ends,
// the provisioning record kept for each, the units an earlier report shows as done, the progress on
// standard error, and the quit requests that stop a run with the report kept.
class TFleetCommand
{
public:
    // --jobs (with its default, in words when AsDefaultJobs is given), --report, --format, --jsonl
    // and --resume.
    static void AddOptions(TCliArgs& AArgs, int AiDefaultJobs, const QString& AsDefaultJobs = QString());

    // Reads the report of --resume, before this run's report may replace it. The command has added
    // the options of TCliRecording. Throws ECliError.
    TFleetCommand(const TCliArgs& AArgs, const QStringList& ACsvHeader, int AiDefaultJobs);

    int Jobs() const { return FiJobs; }
    // The unit was done in the run that --resume names; AsKey: a MAC in upper case, or a port.
    bool DoneBefore(const QString& AsKey) const;
    // Called by the units for each step they take.
    void Step(int AiUnit, const QString& AsLink, const QString& AsStep);

    // Runs AUnits, at most AiJobs at once, after reporting AUnstarted (units that failed before
    // they could start) and telling how many units were skipped. Answers the exit code: 0 when
    // every unit passed, 1 when one did not, 128 plus the signal's number when a quit request
    // stopped the run.
    int Run(const QList<int>& AUnits, int AiJobs, const TFleetRunner::TMakeUnit& AMake,
            const QList<TFleetOutcome>& AUnstarted, int AiSkipped);

private:
    QString FsReportFile;
    TReportFormat FFormat;
    QStringList FCsvHeader;
    std::optional<TResumeReport> FResume;
    int FiJobs;
    bool FbLive;
    TFleetProgress* FProgress = nullptr;
    TCliRecording FRecording;
};
