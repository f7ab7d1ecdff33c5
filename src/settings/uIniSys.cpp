#include "uIniSys.h"

#include "uIniFile.h"
#include "uSettingsFile.h"

namespace {
const QString Section = QStringLiteral("System");
}

void TIniSys::LoadSettings(const TIniFile* ini)
{
    if (!ini)
        return;
    SystemLocale = ini->ReadInteger(Section, QStringLiteral("Locale"), NoLocaleChosen);
}

void TIniSys::SaveSettings(TIniFile* ini) const
{
    if (!ini)
        return;
    ini->WriteInteger(Section, QStringLiteral("Locale"), SystemLocale);
}

void TIniSys::LoadFromFile(const QString& fileName)
{
    LoadSettingsFromFile(*this, fileName);
}

bool TIniSys::SaveToFile(const QString& fileName, QString* error) const
{
    return SaveSettingsToFile(*this, fileName, error);
}
