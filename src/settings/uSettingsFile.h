#pragma once

#include "uIniFile.h"

// The file round trip every settings object shares: open, load or save its keys, close.

template <typename TSettings> void LoadSettingsFromFile(TSettings& settings, const QString& fileName)
{
    const TIniFile ini(fileName);
    settings.LoadSettings(&ini);
}

template <typename TSettings>
bool SaveSettingsToFile(const TSettings& settings, const QString& fileName, QString* error)
{
    TIniFile ini(fileName);
    settings.SaveSettings(&ini);
    const bool written = ini.UpdateFile();
    if (!written && error)
        *error = ini.ErrorString();
    return written;
}
