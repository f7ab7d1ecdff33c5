#pragma once

#include "ModuleState.h"

#include <QString>
#include <QStringList>

// A missing file gives the factory values; lines that cannot be used are described in *AErrors.
TModuleState LoadStateFile(const QString& AsPath, QStringList* AErrors);
// Replaces the file in one step, so a reader never sees half a file.
bool SaveStateFile(const QString& AsPath, const TModuleState& AState, QString* AError);
