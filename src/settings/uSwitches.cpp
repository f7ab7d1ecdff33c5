#include "uSwitches.h"

bool gbShowStream = true;
bool gbWaitModuleRespond = true;
