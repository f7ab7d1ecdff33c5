#pragma once

#include <QString>
#include <optional>

// The integer reading shared by every INI value: optional sign, then decimal digits or hexadecimal
// digits after "$" or "0x". Hexadecimal values wrap to 32 bits, so "$FFFFFFFF" is -1. Anything else,
// including a decimal value outside the 32-bit range, is no number.
std::optional<int> IniStrToInt(const QString& text);
