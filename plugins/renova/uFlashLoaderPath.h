#pragma once

#include <QString>

// The flash loader program in the "LoraRenova" folder of the program folder AsAppPath.
QString FlashLoaderProgram(const QString& AsAppPath);
