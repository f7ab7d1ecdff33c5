#pragma once

#include <optional>

// The window takes no settings from its command line; "--help" and "--version" only print and end,
// before any display is needed, so that manual pages can be made from them. The exit code when one
// of them was given; empty otherwise (Qt's own switches pass on to the application object).
std::optional<int> AnswerInfoSwitches(int argc, char* argv[]);
