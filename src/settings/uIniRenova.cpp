#include "uIniRenova.h"

#include "uIniFile.h"
#include "uSettingsFile.h"

namespace {
const QString Section = QStringLiteral("Renova");
}

void TIniRenova::LoadSettings(const TIniFile* ini)
{
    if (!ini)
        return;
    RenovaDevMac = ini->ReadString(Section, QStringLiteral("DevMac"), QString());
    RenovaDevIp = ini->ReadString(Section, QStringLiteral("DevIp"), QString());
    RenovaLoIp = ini->ReadString(Section, QStringLiteral("LoIp"), QString());
    RenovaPath = ini->ReadString(Section, QStringLiteral("Path"), QString());
    RenovaChkMac = ini->ReadBool(Section, QStringLiteral("ChkMac"), true);
}

void TIniRenova::SaveSettings(TIniFile* ini) const
{
    if (!ini)
        return;
    ini->WriteString(Section, QStringLiteral("DevMac"), RenovaDevMac);
    ini->WriteString(Section, QStringLiteral("DevIp"), RenovaDevIp);
    ini->WriteString(Section, QStringLiteral("LoIp"), RenovaLoIp);
    ini->WriteString(Section, QStringLiteral("Path"), RenovaPath);
    ini->WriteBool(Section, QStringLiteral("ChkMac"), RenovaChkMac);
}

void TIniRenova::LoadFromFile(const QString& fileName)
{
    LoadSettingsFromFile(*this, fileName);
}

bool TIniRenova::SaveToFile(const QString& fileName, QString* error) const
{
    return SaveSettingsToFile(*this, fileName, error);
}
