#pragma once

#include <QString>

// The version built into a file of this project, as "major.minor.release"; empty for a missing,
// unreadable or foreign file. Every binary that links this library carries its version stamp, so a
// file answers the version it was built with, wherever it lies.
QString GetFileVersionText(const QString& AsFileName);
// The version of the running binary, read from the same stamp, for --version and the caption.
QString GetBuildVersionText();
