#pragma once

#include "uCommonRes.h"
#include "uResString.h"

// Texts of the network upgrade dialog.
TARVO_TEXT(resCptFwForm, "Firmware upgrade");
TARVO_TEXT(resFwBinFilter, "Bin File (*.bin);;All File (*.*)");
TARVO_TEXT(resCptcxLabelDevMac, "Device MAC:");
TARVO_TEXT(resCptcxLabelDevIp, "Device IP:");
TARVO_TEXT(resCptcxLabelLoIp, "Local IP");
TARVO_TEXT(resCptcxLabelFile, "Firmware:");
TARVO_TEXT(resCptcxCheckBoxNoChkMac, "Do not veify MAC");
TARVO_TEXT(resCptcxButtonStartUp, "Start upgrade");
TARVO_TEXT(resRenova1EnterState, "1. Enter upgrade state");
TARVO_TEXT(resRenova2VerifyInfo, "2. Verify upgrade info");
TARVO_TEXT(resRenova3TransferFile, "3. Transfer the file");
TARVO_TEXT(resOutTime, "Timeout");
TARVO_TEXT(resMacNotMatch, "MAC does not match");
TARVO_TEXT(resFwTagNotMatch, "Firmware does not match");
TARVO_TEXT(resSpecifyCorrectFile, "Please specify correct file");
TARVO_TEXT(resServerNotStarted, "The upgrade server cannot start: %1");
