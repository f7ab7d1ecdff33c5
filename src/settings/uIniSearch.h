#pragma once

#include <QString>

class TIniFile;

// The word a UDP search broadcasts when none was configured.
inline constexpr char DefaultSearchWord[] = "TARVO-SRCH";
inline constexpr int DefaultSearchPort = 48899;

// Section "Search": the UDP search word and port.
class TIniSearch
{
public:
    QString SearchWord = QString::fromLatin1(DefaultSearchWord);
    int SearchPort = DefaultSearchPort;

    void LoadSettings(const TIniFile* ini);
    void SaveSettings(TIniFile* ini) const;
    void LoadFromFile(const QString& fileName);
    bool SaveToFile(const QString& fileName, QString* error = nullptr) const;
};
