#pragma once

#include "uResString.h"

/* Hint text that TUartTrx::GetDevsHint looks up through GetResString. */
inline constexpr TResString resUartEffectDevsHint{"resUartEffectDevsHint",
                                                  "After modify, please reboot to take effect."};
