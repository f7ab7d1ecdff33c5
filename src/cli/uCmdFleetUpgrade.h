#pragma once

class TCliArgs;

// tarvo upgrade of several modules at once: the options it adds to the upgrade command's, whether
// a command line asks for it, and the run.
void AddFleetUpgradeOptions(TCliArgs& AArgs);
bool IsFleetUpgrade(const TCliArgs& AArgs);
int RunFleetUpgrade(const TCliArgs& AArgs);
