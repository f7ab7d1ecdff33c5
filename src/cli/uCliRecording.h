#pragma once

#include "uParamProfile.h"
#include "uProvisionRecord.h"
#include "uRecordsTarget.h"

#include <functional>
#include <memory>
#include <optional>

class TCliArgs;
class TOneModule;
class TRecordWriter;
struct TUnitReport;

// Where a command keeps its provisioning records: the station's own file, and with --records the
// line's PostgreSQL server too. Problems are printed, never fatal: the module's work is done.
class TCliRecording
{
public:
    static void AddOptions(TCliArgs& AArgs);
    // The server of --records; empty without it. Throws ECliError (ecUsage) for a URL that cannot be
    // used.
    static std::optional<TRecordsTarget> ServerOf(const TCliArgs& AArgs);

    // Throws as ServerOf does.
    explicit TCliRecording(const TCliArgs& AArgs);
    // Waits a moment for the server; what it did not take stays queued for a later run.
    ~TCliRecording();

    void Keep(const TProvisionRecord& ARecord);
    // The module the arguments name; one that cannot be reached is recorded as such (with the words
    // AWanted as not sent), as the fleet commands record theirs, and its report handed to
    // AUnreached, before the error goes on.
    std::unique_ptr<TOneModule> Reach(const TCliArgs& AArgs, const TParamValues& AWanted = {},
                                      const std::function<void(const TUnitReport&)>& AUnreached = {});

private:
    std::unique_ptr<TRecordWriter> FWriter;
    QString FsServer;
};
