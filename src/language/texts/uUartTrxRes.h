#pragma once

#include "uResString.h"

// The caption over the parameters of the serial module: changes take effect after a restart.

TARVO_TEXT(resUartEffectDevsHint, "After modify, please reboot to take effect.");
