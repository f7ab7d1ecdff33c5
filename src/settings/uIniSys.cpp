#include "uIniSys.h"

#include "uIniFile.h"
#include "uSettingsFile.h"

namespace {
const QString Section = QStringLiteral("System");
const QString KeyLocale = QStringLiteral("Locale");
} // namespace

void TIniSys::LoadSettings(const TIniFile* ini)
{
    if (!ini)
        return;
    const TIniSys defaults;
    SystemLocale = ini->ReadInteger(Section, KeyLocale, defaults.SystemLocale);
}

void TIniSys::SaveSettings(TIniFile* ini) const
{
    if (!ini)
        return;
    ini->WriteInteger(Section, KeyLocale, SystemLocale);
}

void TIniSys::LoadFromFile(const QString& fileName)
{
    LoadSettingsFromFile(*this, fileName);
}

bool TIniSys::SaveToFile(const QString& fileName, QString* error) const
{
    return SaveSettingsToFile(*this, fileName, error);
}
