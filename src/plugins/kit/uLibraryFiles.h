#pragma once

#include <QStringList>

// File-name patterns of the platform's shared libraries.
QStringList SharedLibraryNameFilters();
