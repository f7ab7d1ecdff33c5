#pragma once

#include <QString>

// The folder an XDG base-directory variable names (XDG_CONFIG_HOME, XDG_DATA_HOME, ...), without a
// separator at its end; AsBelowHome in the home folder when the variable is unset or, as the XDG
// base directories have it, not an absolute path (which would make it depend on the working folder).
QString XdgHome(const char* AsVariable, const QString& AsBelowHome);

// The folder of the running program, ending with a path separator. Needs the application object.
QString GetAppPath();
// Where the settings files live, ending with a path separator: the program's folder when it is
// writable (a build tree or a copied folder, used portably); otherwise, as for an installed program,
// $XDG_CONFIG_HOME/velmar-tarvo-p/ (default ~/.config/velmar-tarvo-p/), created when missing.
QString GetSettingsPath();
// "Cfg.ini" in the settings folder.
QString GetCfgIniName();
// "Language.ini" in the settings folder.
QString GetLanguageIniName();
// "SoftCfg.ini": in the current folder for portable use, in the settings folder when installed.
QString GetSoftCfgIniName();
