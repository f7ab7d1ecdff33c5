#pragma once

#include "uResString.h"

// The caption over the parameters: how many modules are selected, and that a set reaches them all.

TARVO_TEXT(resDevsSelectedNum, "Devices Selected number");
TARVO_TEXT(resSelectedEffect, "Operation effect all selected devices.please reboot after operate");
