#pragma once

#include "uResString.h"

// Texts that more than one part of the program shows.
inline constexpr TResString resPlsWaitMoment{"resPlsWaitMoment", "Please wait a moment"};
