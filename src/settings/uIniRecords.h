#pragma once

#include <QString>

class TIniFile;

// Section "Records": where provisioning records go besides the station's own file. Server is a
// postgresql:// URL shared by the stations of a line; empty keeps records on this station only.
class TIniRecords
{
public:
    QString Server;

    void LoadSettings(const TIniFile* ini);
    void SaveSettings(TIniFile* ini) const;
    void LoadFromFile(const QString& fileName);
    bool SaveToFile(const QString& fileName, QString* error = nullptr) const;
};
