#pragma once

#include "uFleetRunner.h"

#include <QString>
#include <functional>
#include <memory>

// What every serial flash of a run shares: the image file (read and checked once), the model or
// loader device, the run address and the line.
struct TFlashPlan
{
    QString sFileName;
    QString sImageSha256; // of the file, as records name it
    QString sModel;       // as given; empty when a loader device was named instead
    QString sDevice;      // the loader's device name
    QString sRunFrom;     // hexadecimal, without 0x
    bool bVerify = false;
    int iBaud = 115200;
    bool bAllLines = false; // every loader line is a step, not only the progress
    std::function<void(int AiUnit, const QString& AsLink, const QString& AsStep)> OnStep;
};

// One module on a serial port, flashed by the flash loader on a thread of its own, with the same
// command line, steps and end lines as the upgrade window's runs. A stop is not heeded: a flash
// broken off leaves the module without firmware, so it is let finish.
std::unique_ptr<TFleetUnit> MakeFlashUnit(int AiUnit, const QString& AsPort, const TFlashPlan& APlan);

// The columns of the flash report.
QStringList FlashCsvHeader();
// The report row and the record of a module's flash; also for one that could not start.
TFleetOutcome FlashOutcome(int AiUnit, const QString& AsPort, const TFlashPlan& APlan,
                           const QString& AsResult, const QString& AsError);
