#pragma once

#include <QString>

class TIniFile;

// Section "System": the interface language.
class TIniSys
{
public:
    // Windows language id of the chosen language; 0 is English, NoLocaleChosen follows the system.
    static constexpr int NoLocaleChosen = -1;
    int SystemLocale = NoLocaleChosen;

    // The language id stored in the file, before any object is loaded from it.
    static int StoredLocale(const TIniFile& ini);

    void LoadSettings(const TIniFile* ini);
    void SaveSettings(TIniFile* ini) const;
    void LoadFromFile(const QString& fileName);
    bool SaveToFile(const QString& fileName, QString* error = nullptr) const;
};
