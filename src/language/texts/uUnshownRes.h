#pragma once

#include "uResString.h"

// The language file names its language and translator under "_Translator".
TARVO_NAMED_TEXT(resTranslator, "_Translator", "Official English - kelmon");

// Built-in texts of parts this program does not have; nothing shows them, but every language file
// carries them, so a file written here still reads as the built-in one.
TARVO_TEXT(resCANnormal, "normal");
TARVO_TEXT(resCANoverflow, "overflow");
TARVO_TEXT(resConnected, "connected");
TARVO_TEXT(resCptcxdtw_00, "Serial TX buffer");
TARVO_TEXT(resCptcxdtw_01, "CAN1 TX buffer");
TARVO_TEXT(resCptcxdtw_02, "Serial RX buffer");
TARVO_TEXT(resCptcxdtw_03, "CAN1 RX buffer");
TARVO_TEXT(resCptcxdtw_04, "Number of CAN1 receiving filter frames");
TARVO_TEXT(resCptcxdtw_0B, "Number of CAN1 receiving packet");
TARVO_TEXT(resCptcxdtw_0C, "Number of CAN1 transmitting packet");
TARVO_TEXT(resCptcxdtw_0D, "Length of serial RXD");
TARVO_TEXT(resCptcxdtw_0E, "Length of serial TXD");
TARVO_TEXT(resCptcxdtw_10, "Connect status of CAN1 socketA ");
TARVO_TEXT(resCptcxdtw_11, "Connect status of CAN1 socketB");
TARVO_TEXT(resCptcxdtw_12, "Connect status of serial socketA ");
TARVO_TEXT(resCptcxdtw_13, "Connect status of serial socketB");
TARVO_TEXT(resCptcxdtw_20, "CAN2 TX buffer");
TARVO_TEXT(resCptcxdtw_21, "CAN2 RX buffer");
TARVO_TEXT(resCptcxdtw_22, "Number of CAN2 receiving filter frames");
TARVO_TEXT(resCptcxdtw_25, "Number of CAN2 receiving packet");
TARVO_TEXT(resCptcxdtw_26, "Number of CAN2 transmitting packet");
TARVO_TEXT(resCptcxdtw_27, "Connect status of CAN2 socketA ");
TARVO_TEXT(resCptcxdtw_28, "Connect status of CAN2 socketB");
TARVO_TEXT(resCptcxVGridCateRow_Can, "Status Monitor");
TARVO_TEXT(resCptExportFile, "Specify file name:");
TARVO_TEXT(resDevDiffNetwork,
           "The device is not working in the same network with PC, so it is unable to be operated ");
TARVO_TEXT(resNoSelectedHint, "Only send instruction to the selected devices,but none is selected now");
TARVO_TEXT(resParamArea2, "Params -- Please check the parameters to be exported");
TARVO_TEXT(resParamsQueryFromDevice, "Params request from the device");
TARVO_TEXT(resununited, "ununited");
