#pragma once

#include "uResString.h"

// Texts that more than one part of the program shows.
TARVO_TEXT(resPlsWaitMoment, "Please wait a moment");
TARVO_TEXT(resPlsWait, "Please wait patiently...");
