/*
 * Pairs resource keys with the English texts used in the selected devices' caption.
 */
#pragma once

#include "uResString.h"

inline constexpr TResString resDevsSelectedNum{"resDevsSelectedNum", "Devices Selected number"};
inline constexpr TResString resSelectedEffect{
    "resSelectedEffect", "Operation effect all selected devices.please reboot after operate"};
