#pragma once

#include "uModuleLinks.h"
#include "uParamProfile.h"
#include "uTrxParams.h"
#include "uUnitReport.h"

#include <QList>

class TDevice;
class TLogSink;
class TNetworkLink;

// One module of a batch: where it is and the values it gets (in the module's own form).
struct TBatchUnit
{
    TrOpenCom Line;            // serial units
    TDevice* Device = nullptr; // network units, found by the link's search
    TParamValues Targets;
};

// Provisions a module on each serial port, each port on a thread of its own, so that the ports go
// in parallel and no port's pause after a send holds up another. One report per unit, in order.
QList<TUnitReport> ProvisionSerialUnits(const QList<TBatchUnit>& AUnits, bool AbWriteAll, TLogSink* ALog,
                                        const TAnswerPacing& APacing);
// Provisions network modules found by ALink, one after the other. They share one transport, whose
// send step after a reply also re-sends the orders other modules still wait for; replies to those
// re-sends would be taken for answers to later orders.
QList<TUnitReport> ProvisionNetworkUnits(TNetworkLink& ALink, const QList<TBatchUnit>& AUnits,
                                         bool AbWriteAll);
