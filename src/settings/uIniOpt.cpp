#include "uIniOpt.h"

#include "uIniFile.h"
#include "uSettingsFile.h"
#include "uSwitches.h"

namespace {
const QString Section = QStringLiteral("AT");
}

void TIniOpt::LoadSettings(const TIniFile* ini)
{
    if (!ini)
        return;
    ATUartSendIntervalMs = ini->ReadInteger(Section, QStringLiteral("ATUartSendIntervalMs"), 1200);
    ATUdpSendIntervalMs = ini->ReadInteger(Section, QStringLiteral("ATUdpSendIntervalMs"), 1000);
    ATMaxReSendNum = ini->ReadInteger(Section, QStringLiteral("ATMaxReSendNum"), 3);
    ATWaitModuleRespond = ini->ReadBool(Section, QStringLiteral("WaitModuleRespond"), true);
    ATShowStream = ini->ReadBool(Section, QStringLiteral("ShowStream"), true);
}

void TIniOpt::SaveSettings(TIniFile* ini) const
{
    if (!ini)
        return;
    ini->WriteInteger(Section, QStringLiteral("ATUartSendIntervalMs"), ATUartSendIntervalMs);
    ini->WriteInteger(Section, QStringLiteral("ATUdpSendIntervalMs"), ATUdpSendIntervalMs);
    ini->WriteInteger(Section, QStringLiteral("ATMaxReSendNum"), ATMaxReSendNum);
    ini->WriteBool(Section, QStringLiteral("ShowStream"), gbShowStream);
}

void TIniOpt::LoadFromFile(const QString& fileName)
{
    LoadSettingsFromFile(*this, fileName);
}

bool TIniOpt::SaveToFile(const QString& fileName, QString* error) const
{
    return SaveSettingsToFile(*this, fileName, error);
}
