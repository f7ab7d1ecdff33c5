/*
 * Carries the "AT" section between a TIniFile and the object's fields. Loading and saving are not
 * mirror images: one value is read but not saved, and another is saved from a global switch
 * instead of its field. SaveSettings() changes the TIniFile in memory, which still has to be
 * written to disk by UpdateFile().
 */
#include "uIniOpt.h"

#include "uIniFile.h"
#include "uSettingsFile.h"
#include "uSwitches.h"

namespace {
const QString Section = QStringLiteral("AT");
const QString KeyUartInterval = QStringLiteral("ATUartSendIntervalMs");
const QString KeyUdpInterval = QStringLiteral("ATUdpSendIntervalMs");
const QString KeyMaxReSend = QStringLiteral("ATMaxReSendNum");
const QString KeyWaitRespond = QStringLiteral("WaitModuleRespond");
const QString KeyShowStream = QStringLiteral("ShowStream");
} // namespace

void TIniOpt::LoadSettings(const TIniFile* ini)
{
    if (!ini)
        return;
    // A fresh object supplies the fallbacks, so a missing or unusable key resets its field instead
    // of keeping an earlier value: "ATMaxReSendNum=x" gives 3.
    const TIniOpt defaults;
    ATUartSendIntervalMs = ini->ReadInteger(Section, KeyUartInterval, defaults.ATUartSendIntervalMs);
    ATUdpSendIntervalMs = ini->ReadInteger(Section, KeyUdpInterval, defaults.ATUdpSendIntervalMs);
    ATMaxReSendNum = ini->ReadInteger(Section, KeyMaxReSend, defaults.ATMaxReSendNum);
    ATWaitModuleRespond = ini->ReadBool(Section, KeyWaitRespond, defaults.ATWaitModuleRespond);
    ATShowStream = ini->ReadBool(Section, KeyShowStream, defaults.ATShowStream);
}

void TIniOpt::SaveSettings(TIniFile* ini) const
{
    if (!ini)
        return;
    ini->WriteInteger(Section, KeyUartInterval, ATUartSendIntervalMs);
    ini->WriteInteger(Section, KeyUdpInterval, ATUdpSendIntervalMs);
    ini->WriteInteger(Section, KeyMaxReSend, ATMaxReSendNum);
    // WaitModuleRespond is only read; the data switch may have changed since loading.
    ini->WriteBool(Section, KeyShowStream, gbShowStream);
}

void TIniOpt::LoadFromFile(const QString& fileName)
{
    LoadSettingsFromFile(*this, fileName);
}

bool TIniOpt::SaveToFile(const QString& fileName, QString* error) const
{
    return SaveSettingsToFile(*this, fileName, error);
}
