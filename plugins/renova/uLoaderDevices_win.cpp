#include "uLoaderDevices.h"

// STMFlashLoader.exe flashes every model of the family; an unknown name is its to report.
bool LoaderFlashesDevice(const QString&)
{
    return true;
}
