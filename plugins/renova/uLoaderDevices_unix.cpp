#include "uLoaderDevices.h"

#include "LoaderTargets.h"

// The loader built with the program: its own table of devices decides.
bool LoaderFlashesDevice(const QString& AsDevice)
{
    QString why;
    return FindLoaderTarget(AsDevice, &why) != nullptr;
}
