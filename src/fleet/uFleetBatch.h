#pragma once

#include "uFleetRunner.h"
#include "uModuleLinks.h"
#include "uParamProfile.h"
#include "uTrxParams.h"
#include "uUnitReport.h"

#include <memory>

class TDevice;
class TLogSink;

// One module of a batch: where it is and the values it gets (in the module's own form).
struct TBatchUnit
{
    TrOpenCom Line;            // serial units
    TDevice* Device = nullptr; // network units, found by the link's search
    TParamValues Targets;
};

// What a batch does to every unit, and where a unit tells its steps.
struct TBatchPlan
{
    bool bWriteAll = false;
    TLogSink* Log = nullptr; // where each serial unit's transport logs, or nullptr
    TAnswerPacing Pacing;
    std::function<void(int AiUnit, const QString& AsLink, const QString& AsStep)> OnStep;
};

// A network module provisioned through the link's one transport, in a session of its own, so that
// many go at once and each has its own queue, re-sends and outcome.
std::unique_ptr<TFleetUnit> MakeNetworkBatchUnit(TNetworkLink& ALink, int AiUnit, const TBatchUnit& AUnit,
                                                 const TBatchPlan& APlan);
// A module on a serial port, provisioned on a thread of its own, so that no port's pause after a
// send holds up another.
std::unique_ptr<TFleetUnit> MakeSerialBatchUnit(int AiUnit, const TBatchUnit& AUnit, const TBatchPlan& APlan);

// The report row of a unit.
TFleetOutcome BatchOutcome(const TUnitReport& AReport);
