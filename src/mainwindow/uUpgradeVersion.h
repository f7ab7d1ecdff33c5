#pragma once

#include <QString>

// The version an ended upgrade records as the module's before: the dialog opened for one module
// knows only that module's version, so an upgrade of any other MAC records none.
QString VersionBeforeUpgrade(const QString& AsEndedMac, const QString& AsDialogMac,
                             const QString& AsDialogVersion);
