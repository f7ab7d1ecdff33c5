#pragma once

#include "uPropertyStore.h"

// The main window's stored control values live in the current folder.
inline constexpr char SoftCfgFileName[] = "SoftCfg.ini";

// The main window's controls whose values carry over between runs, with the properties kept.
const TStoredControls& SoftCfgControls();
