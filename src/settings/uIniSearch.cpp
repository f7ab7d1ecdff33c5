#include "uIniSearch.h"

#include "uIniFile.h"
#include "uSettingsFile.h"

namespace {
const QString Section = QStringLiteral("Search");
}

void TIniSearch::LoadSettings(const TIniFile* ini)
{
    if (!ini)
        return;
    SearchWord = ini->ReadString(Section, QStringLiteral("Word"), QString::fromLatin1(DefaultSearchWord));
    SearchPort = ini->ReadInteger(Section, QStringLiteral("Port"), DefaultSearchPort);
}

void TIniSearch::SaveSettings(TIniFile* ini) const
{
    if (!ini)
        return;
    ini->WriteString(Section, QStringLiteral("Word"), SearchWord);
    ini->WriteInteger(Section, QStringLiteral("Port"), SearchPort);
}

void TIniSearch::LoadFromFile(const QString& fileName)
{
    LoadSettingsFromFile(*this, fileName);
}

bool TIniSearch::SaveToFile(const QString& fileName, QString* error) const
{
    return SaveSettingsToFile(*this, fileName, error);
}
