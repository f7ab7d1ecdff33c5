/*
 * Matches the whole text exactly: other case or extra spaces give nullopt.
 */
#include "uDebugSwitch.h"

std::optional<bool> DebugSwitchWord(const QString& AsText)
{
    if (AsText == QLatin1String("debug=on"))
        return true;
    if (AsText == QLatin1String("debug=off"))
        return false;
    return std::nullopt;
}
