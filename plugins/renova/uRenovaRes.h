/*
 * Pairs lookup keys with English texts for the upgrade window. GetResString turns a pair into the
 * text of the current language, while DosCommand1Terminated reads the english member directly, so
 * the error it reports does not depend on that language. StatusResString picks the status texts;
 * captions, the file filter and some log entries are taken by name.
 */
#pragma once

#include "uResString.h"

// The window's user-visible texts; a language file may translate them. Names differ from the
// program's own where the texts differ, since one language file holds both.
inline constexpr TResString resCptRenovaForm{"resCptRenovaForm", "FW Update"};
inline constexpr TResString resCptFwcxLabelComNo{"resCptFwcxLabelComNo", "Serial Port:"};
inline constexpr TResString resProductmodel{"resProductmodel", "Product model"};
inline constexpr TResString resCptFwcxLabelFirmPath{"resCptFwcxLabelFirmPath", "FW path:"};
inline constexpr TResString resCptFwcxButtonRenova{"resCptFwcxButtonRenova", "Start Update"};
inline constexpr TResString resCptFwcxLabelRunFrom{"resCptFwcxLabelRunFrom",
                                                   "Run address (change with care):"};
// This is Qt's filter syntax: ";;" separates the choices and the patterns stand in brackets, so a
// translation must keep both.
inline constexpr TResString resFwFileFilter{"resFwFileFilter", "Hex File (*.hex);;All File (*.*)"};
inline constexpr TResString resStart{"resStart", "Not Start"};
inline constexpr TResString resPlsWait{"resPlsWait", "Please wait patiently..."};
// Shown for sCommErr, which covers a failed test in PortCanBeOpened as well as the loader's own
// message.
inline constexpr TResString resPortIsOccupied{"resPortIsOccupied", "Port Is Occupied"};
inline constexpr TResString resRepower{"resRepower", "Please reboot and try again"};
inline constexpr TResString resRenovaSuccess{"resRenovaSuccess", "Update success "};
inline constexpr TResString resFail{"resFail", "Update failure"};
inline constexpr TResString restimerHint{"restimerHint", "1.Please push [Reload] and repower"};
inline constexpr TResString resSelect{"resSelect", "2.Select serial port ,product model and FW path"};
inline constexpr TResString resPointButton{"resPointButton", "3.Push [Start Update] button"};
inline constexpr TResString resUpStep{"resUpStep", "[Update Step]"};

// A run that cannot start, or that ends without a verdict, must not leave the status unchanged.
inline constexpr TResString resLoaderMissing{"resLoaderMissing", "Flash loader not found: %1"};
// %1 takes the error text of DosCommand1; a translation without it would lose the cause.
inline constexpr TResString resLoaderNotStarted{"resLoaderNotStarted",
                                                "Flash loader could not be started: %1"};
inline constexpr TResString resLoaderNoResult{"resLoaderNoResult",
                                              "The flash loader ended without reporting a result"};
inline constexpr TResString resNotStarted{
    "resNotStarted",
    "Written and verified, but not started: power-cycle the module, or use run address 08000000"};
inline constexpr TResString resUnsupported{"resUnsupported", "Model not supported by this flash loader"};
// %1 is the model as entered, %2 its loader name and %3 the listed models that can be flashed. For
// a name without a mapping, %1 and %2 are equal.
inline constexpr TResString resModelRefused{
    "resModelRefused", "The flash loader on this computer cannot upgrade model \"%1\" (%2); it upgrades %3. "
                       "Nothing was started."};
