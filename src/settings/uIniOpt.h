#pragma once

#include <QString>

class TIniFile;

// Section "AT": sending options and the log's data switch.
class TIniOpt
{
public:
    int ATUartSendIntervalMs = 1200;
    int ATUdpSendIntervalMs = 1000;
    int ATMaxReSendNum = 3;
    bool ATWaitModuleRespond = true; // read only: never written back
    bool ATShowStream = true;        // written back from gbShowStream, the switch the log follows

    void LoadSettings(const TIniFile* ini);
    void SaveSettings(TIniFile* ini) const;
    void LoadFromFile(const QString& fileName);
    bool SaveToFile(const QString& fileName, QString* error = nullptr) const;
};
