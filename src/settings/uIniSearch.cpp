/*
 * Moves the search word and port between the "Search" section and the object, with the header's
 * constants as fallbacks.
 */
#include "uIniSearch.h"

#include "uIniFile.h"
#include "uSettingsFile.h"

namespace {
const QString Section = QStringLiteral("Search");
const QString KeyWord = QStringLiteral("Word");
const QString KeyPort = QStringLiteral("Port");
} // namespace

void TIniSearch::LoadSettings(const TIniFile* ini)
{
    if (!ini)
        return;
    const TIniSearch defaults;
    // The default word replaces a missing key; "Word=" is present and reads as empty text.
    SearchWord = ini->ReadString(Section, KeyWord, defaults.SearchWord);
    // Hexadecimal is accepted too: "Port=$BF03" gives 48899.
    SearchPort = ini->ReadInteger(Section, KeyPort, defaults.SearchPort);
}

void TIniSearch::SaveSettings(TIniFile* ini) const
{
    if (!ini)
        return;
    ini->WriteString(Section, KeyWord, SearchWord);
    ini->WriteInteger(Section, KeyPort, SearchPort);
}

void TIniSearch::LoadFromFile(const QString& fileName)
{
    LoadSettingsFromFile(*this, fileName);
}

bool TIniSearch::SaveToFile(const QString& fileName, QString* error) const
{
    return SaveSettingsToFile(*this, fileName, error);
}
