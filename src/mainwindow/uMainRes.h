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

// Parameter profiles. These texts are not among the language file's built-in strings; a language
// section may still translate them under these names.
inline constexpr TResString resCptProfile{"resCptProfile", "Profile"};
inline constexpr TResString resCptProfileImport{"resCptProfileImport", "Import profile..."};
inline constexpr TResString resCptProfileExport{"resCptProfileExport", "Export profile..."};
inline constexpr TResString resProfileImported{"resProfileImported", "Profile shown in the panel: %1"};
inline constexpr TResString resProfileExported{"resProfileExported", "Panel values saved as profile: %1"};
inline constexpr TResString resProfileNothing{"resProfileNothing", "The panel shows no value to save"};
