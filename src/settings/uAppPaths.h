#pragma once

#include <QString>

// The folder of the running program, ending with a path separator. Needs the application object.
QString GetAppPath();
// "Cfg.ini" in the program's folder.
QString GetCfgIniName();
// "Language.ini" in the program's folder.
QString GetLanguageIniName();
