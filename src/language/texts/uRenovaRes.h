#pragma once

#include "uCommonRes.h"
#include "uResString.h"

// The serial firmware-upgrade plug-in's window; a language file may translate its texts. Names differ from
// the program's own where the texts differ, since one language file holds both.
TARVO_TEXT(resCptRenovaForm, "FW Update");
TARVO_TEXT(resCptFwcxLabelComNo, "Serial Port:");
TARVO_TEXT(resProductmodel, "Product model");
TARVO_TEXT(resCptFwcxLabelFirmPath, "FW path:");
TARVO_TEXT(resCptFwcxButtonRenova, "Start Update");
TARVO_TEXT(resCptFwcxLabelRunFrom, "Run address (change with care):");
TARVO_TEXT(resFwFileFilter, "Hex File (*.hex);;All File (*.*)");
TARVO_TEXT(resStart, "Not Start");
TARVO_TEXT(resPortIsOccupied, "Port Is Occupied");
TARVO_TEXT(resRepower, "Please reboot and try again");
TARVO_TEXT(resRenovaSuccess, "Update success ");
TARVO_TEXT(resFail, "Update failure");
TARVO_TEXT(restimerHint, "1.Please push [Reload] and repower");
TARVO_TEXT(resSelect, "2.Select serial port ,product model and FW path");
TARVO_TEXT(resPointButton, "3.Push [Start Update] button");
TARVO_TEXT(resUpStep, "[Update Step]");

// A run that cannot start, or that ends without a verdict, must not leave the status unchanged.
TARVO_TEXT(resLoaderMissing, "Flash loader not found: %1");
TARVO_TEXT(resLoaderNotStarted, "Flash loader could not be started: %1");
TARVO_TEXT(resLoaderNoResult, "The flash loader ended without reporting a result");
TARVO_TEXT(resNotStarted,
           "Written and verified, but not started: power-cycle the module, or use run address 08000000");
TARVO_TEXT(resUnsupported, "Model not supported by this flash loader");
TARVO_TEXT(resModelRefused,
           "The flash loader on this computer cannot upgrade model \"%1\" (%2); it upgrades %3. "
           "Nothing was started.");
