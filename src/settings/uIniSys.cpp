/*
 * Loads and saves the language id; LoadSettings() goes through StoredLocale(), so an early lookup
 * and a full load share one key and one fallback.
 */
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
    SystemLocale = StoredLocale(*ini);
}

int TIniSys::StoredLocale(const TIniFile& ini)
{
    return ini.ReadInteger(Section, KeyLocale, NoLocaleChosen);
}

void TIniSys::SaveSettings(TIniFile* ini) const
{
    if (!ini)
        return;
    // NoLocaleChosen is written too, as "Locale=-1", and reads back as the same value.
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
