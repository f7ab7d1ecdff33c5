/*
 * Defines the process-wide switches with their values at program start.
 */
#include "uSwitches.h"

bool gbShowStream = true;
bool gbWaitModuleRespond = true;
bool gbDebug = false;
