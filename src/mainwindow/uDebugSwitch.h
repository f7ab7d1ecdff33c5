#pragma once

#include <QString>
#include <optional>

// The hidden debug mode's switch words: true for "debug=on", false for "debug=off", nullopt for any
// other text, which leaves the mode as it is.
std::optional<bool> DebugSwitchWord(const QString& AsText);
