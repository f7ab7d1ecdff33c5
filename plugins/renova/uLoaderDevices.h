#pragma once

#include <QString>

// True when the flash loader that comes with the program can flash the device of that loader name.
bool LoaderFlashesDevice(const QString& AsDevice);
