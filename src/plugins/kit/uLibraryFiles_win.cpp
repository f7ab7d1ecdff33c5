/*
 * Gives the Windows pattern, which QDir by default matches regardless of case.
 */
#include "uLibraryFiles.h"

QStringList SharedLibraryNameFilters()
{
    return {QStringLiteral("*.dll")};
}
