/*
 * Tells by the Windows runtime whether standard error is a character device.
 */
#include "uConsole.h"

#include <cstdio>
#include <io.h>

bool ErrIsTerminal()
{
    return _isatty(_fileno(stderr)) != 0;
}
