/*
 * Holds the dialog's captions and the step messages of the upgrade attempt, each as a key equal to
 * its constant's name with an English text.
 */
#pragma once

#include "uCommonRes.h"
#include "uResString.h"

// Texts of the network upgrade dialog.
inline constexpr TResString resCptFwForm{"resCptFwForm", "Firmware upgrade"};
// Two semicolons separate the filters, as QFileDialog expects.
inline constexpr TResString resFwBinFilter{"resFwBinFilter", "Bin File (*.bin);;All File (*.*)"};
inline constexpr TResString resCptcxLabelDevMac{"resCptcxLabelDevMac", "Device MAC:"};
inline constexpr TResString resCptcxLabelDevIp{"resCptcxLabelDevIp", "Device IP:"};
inline constexpr TResString resCptcxLabelLoIp{"resCptcxLabelLoIp", "Local IP"};
inline constexpr TResString resCptcxLabelFile{"resCptcxLabelFile", "Firmware:"};
inline constexpr TResString resCptcxCheckBoxNoChkMac{"resCptcxCheckBoxNoChkMac", "Do not veify MAC"};
inline constexpr TResString resCptcxButtonStartUp{"resCptcxButtonStartUp", "Start upgrade"};
// ShowStep picks these three names by step index 0 to 2, so each number in the text is the index
// plus one.
inline constexpr TResString resRenova1EnterState{"resRenova1EnterState", "1. Enter upgrade state"};
inline constexpr TResString resRenova2VerifyInfo{"resRenova2VerifyInfo", "2. Verify upgrade info"};
inline constexpr TResString resRenova3TransferFile{"resRenova3TransferFile", "3. Transfer the file"};
// Followed directly by the wait's length, as in Timeout30s.
inline constexpr TResString resOutTime{"resOutTime", "Timeout"};
inline constexpr TResString resPlsWait{"resPlsWait", "Please wait patiently..."};
// Leaves the attempt waiting, while resFwTagNotMatch ends it.
inline constexpr TResString resMacNotMatch{"resMacNotMatch", "MAC does not match"};
inline constexpr TResString resFwTagNotMatch{"resFwTagNotMatch", "Firmware does not match"};
inline constexpr TResString resSpecifyCorrectFile{"resSpecifyCorrectFile", "Please specify correct file"};
// %1 takes the reason given by StartServer.
inline constexpr TResString resServerNotStarted{"resServerNotStarted", "The upgrade server cannot start: %1"};
