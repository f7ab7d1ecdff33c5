#pragma once

#include "uResString.h"

// Texts of the network firmware upgrade, shared by its server and its dialog.
TARVO_TEXT(resRequestFile, "Request file");
TARVO_TEXT(resRenova, "firmware upgrade");
TARVO_TEXT(resSuccess, "success");
TARVO_TEXT(resFailure, "failure");
