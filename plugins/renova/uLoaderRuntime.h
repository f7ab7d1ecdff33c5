#pragma once

#include <QString>

class QWidget;

// True when the system has the runtime libraries the flash loader needs. When they are missing,
// the user is asked whether to run the runtime installer from the program folder AsAppPath, and
// the answer is false either way: the user starts the upgrade again afterwards.
bool EnsureLoaderRuntime(QWidget* AParent, const QString& AsAppPath);
