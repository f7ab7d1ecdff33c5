#pragma once

#include "uResString.h"

// Texts of the network firmware upgrade, shared by its server and its dialog.
inline constexpr TResString resRequestFile{"resRequestFile", "Request file"};
inline constexpr TResString resRenova{"resRenova", "firmware upgrade"};
inline constexpr TResString resSuccess{"resSuccess", "success"};
inline constexpr TResString resFailure{"resFailure", "failure"};
