#pragma once

#include <QString>

class TIniFile;

// Section "Renova": the last network firmware upgrade.
class TIniRenova
{
public:
    QString RenovaDevMac;
    QString RenovaDevIp;
    QString RenovaLoIp;
    QString RenovaPath;
    bool RenovaChkMac = true; // the upgrade dialog's "skip MAC check" box is ticked

    void LoadSettings(const TIniFile* ini);
    void SaveSettings(TIniFile* ini) const;
    void LoadFromFile(const QString& fileName);
    bool SaveToFile(const QString& fileName, QString* error = nullptr) const;
};
