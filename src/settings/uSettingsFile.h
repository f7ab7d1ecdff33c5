#pragma once

#include "uIniFile.h"
#include "uIniSys.h"
#include "uLocaleCodePage.h"

// The file round trip every settings object shares: open, load or save its keys, close.

// A Cfg.ini that is no UTF-8 came from a Windows station, in the code page of the language
// stored in it.
inline void UseStoredLanguageCodePage(TIniFile& ini)
{
    ini.SetLegacyCodePage(CodePageOfLocale(TIniSys::StoredLocale(ini)));
}

template <typename TSettings> void LoadSettingsFromFile(TSettings& settings, const QString& fileName)
{
    TIniFile ini(fileName);
    UseStoredLanguageCodePage(ini);
    settings.LoadSettings(&ini);
}

template <typename TSettings>
bool SaveSettingsToFile(const TSettings& settings, const QString& fileName, QString* error)
{
    TIniFile ini(fileName);
    UseStoredLanguageCodePage(ini);
    settings.SaveSettings(&ini);
    const bool written = ini.UpdateFile();
    if (!written && error)
        *error = ini.ErrorString();
    return written;
}
