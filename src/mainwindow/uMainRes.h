#pragma once

#include "uCommonRes.h"
#include "uResString.h"

// Texts the main window shows from its own logic.
inline constexpr TResString resQueryFail{"resQueryFail", "Query fail"};
inline constexpr TResString resQuerySuccess{"resQuerySuccess", "Query success"};
inline constexpr TResString resRequestTimedOut{"resRequestTimedOut", "Request Timed Out"};
inline constexpr TResString resSetFail{"resSetFail", "Set fail"};
inline constexpr TResString resSetSuccess{"resSetSuccess", "Set success"};
inline constexpr TResString resInformationtitle{"resInformationtitle", "Information tips"};
inline constexpr TResString resParamArea{"resParamArea", "Params"};
inline constexpr TResString resInformationText{"resInformationText",
                                               "Are you sure to restore the factory setting?"};
