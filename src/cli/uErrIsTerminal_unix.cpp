/*
 * Tells by the POSIX call whether standard error is a terminal.
 */
#include "uConsole.h"

#include <cstdio>
#include <unistd.h>

bool ErrIsTerminal()
{
    return isatty(fileno(stderr)) != 0;
}
