#pragma once

#include "uAppPaths.h"
#include "uIniOpt.h"
#include "uIniRecords.h"
#include "uIniRenova.h"
#include "uIniSearch.h"
#include "uIniSys.h"

#include <memory>

// The process-wide settings objects; empty outside CreateSettings() .. FreeSettings().
extern std::unique_ptr<TIniOpt> IniOpt;
extern std::unique_ptr<TIniRenova> IniRenova;
extern std::unique_ptr<TIniSearch> IniSearch;
extern std::unique_ptr<TIniRecords> IniRecords;
extern std::unique_ptr<TIniSys> IniSys;

// Creates IniOpt, IniRenova, IniSearch, IniRecords and IniSys in that order, each loading the file right
// after its creation. Call once at start, before the main window exists.
void CreateSettings(const QString& cfgIniName = GetCfgIniName());

// Writes IniSys, IniRecords, IniSearch, IniRenova and IniOpt back to the file given to CreateSettings,
// freeing each right after. When the file cannot be written, prints one warning naming it and the reason and
// returns false.
bool FreeSettings();
