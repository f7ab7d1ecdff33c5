#include "uLoaderRuntime.h"

// The loader here needs no separately installed runtime.
bool EnsureLoaderRuntime(QWidget*, const QString&)
{
    return true;
}
