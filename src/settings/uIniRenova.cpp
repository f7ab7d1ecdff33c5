/*
 * Copies the "Renova" section into the object's fields and back, using the same keys both ways. A
 * null TIniFile leaves both sides as they were.
 */
#include "uIniRenova.h"

#include "uIniFile.h"
#include "uSettingsFile.h"

namespace {
const QString Section = QStringLiteral("Renova");
const QString KeyDevMac = QStringLiteral("DevMac");
const QString KeyDevIp = QStringLiteral("DevIp");
const QString KeyLoIp = QStringLiteral("LoIp");
const QString KeyPath = QStringLiteral("Path");
const QString KeyChkMac = QStringLiteral("ChkMac");
} // namespace

void TIniRenova::LoadSettings(const TIniFile* ini)
{
    if (!ini)
        return;
    // Fallbacks come from a new object, not from the current fields, so loading a second file does
    // not mix in values from the first.
    const TIniRenova defaults;
    RenovaDevMac = ini->ReadString(Section, KeyDevMac, defaults.RenovaDevMac);
    RenovaDevIp = ini->ReadString(Section, KeyDevIp, defaults.RenovaDevIp);
    RenovaLoIp = ini->ReadString(Section, KeyLoIp, defaults.RenovaLoIp);
    RenovaPath = ini->ReadString(Section, KeyPath, defaults.RenovaPath);
    // "ChkMac=0" gives false, while "ChkMac=yes" is no number and gives the default, true.
    RenovaChkMac = ini->ReadBool(Section, KeyChkMac, defaults.RenovaChkMac);
}

void TIniRenova::SaveSettings(TIniFile* ini) const
{
    if (!ini)
        return;
    // Empty texts are written as well, so that clearing a field also clears an older value in the
    // file.
    ini->WriteString(Section, KeyDevMac, RenovaDevMac);
    ini->WriteString(Section, KeyDevIp, RenovaDevIp);
    ini->WriteString(Section, KeyLoIp, RenovaLoIp);
    ini->WriteString(Section, KeyPath, RenovaPath);
    ini->WriteBool(Section, KeyChkMac, RenovaChkMac);
}

void TIniRenova::LoadFromFile(const QString& fileName)
{
    LoadSettingsFromFile(*this, fileName);
}

bool TIniRenova::SaveToFile(const QString& fileName, QString* error) const
{
    return SaveSettingsToFile(*this, fileName, error);
}
