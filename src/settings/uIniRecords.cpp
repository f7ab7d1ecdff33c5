#include "uIniRecords.h"

#include "uIniFile.h"
#include "uSettingsFile.h"

namespace {
const QString Section = QStringLiteral("Records");
const QString KeyServer = QStringLiteral("Server");
} // namespace

void TIniRecords::LoadSettings(const TIniFile* ini)
{
    if (!ini)
        return;
    Server = ini->ReadString(Section, KeyServer, QString());
}

void TIniRecords::SaveSettings(TIniFile* ini) const
{
    // A station without a line's server keeps its file as it was: the section appears once it is used.
    if (!ini || (Server.isEmpty() && !ini->ValueExists(Section, KeyServer)))
        return;
    ini->WriteString(Section, KeyServer, Server);
}

void TIniRecords::LoadFromFile(const QString& fileName)
{
    LoadSettingsFromFile(*this, fileName);
}

bool TIniRecords::SaveToFile(const QString& fileName, QString* error) const
{
    return SaveSettingsToFile(*this, fileName, error);
}
