// Cfg.ini as a user or a broken disk may leave it: the settings objects load from any content, and
// what they write back reads back to the same settings, in memory and from the disk, while a key
// the program does not own keeps its value.
//
// Input: two bytes that choose a section and a key name, then the file's bytes.
#include "FuzzInput.h"
#include "uIniFile.h"
#include "uSettings.h"
#include "uSwitches.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

struct TAllSettings
{
    TIniOpt Opt;
    TIniRenova Renova;
    TIniSearch Search;
    TIniSys Sys;

    void Load(const TIniFile& AIni)
    {
        Opt.LoadSettings(&AIni);
        Renova.LoadSettings(&AIni);
        Search.LoadSettings(&AIni);
        Sys.LoadSettings(&AIni);
    }
    // In the order of the program's exit.
    void Save(TIniFile& AIni) const
    {
        Sys.SaveSettings(&AIni);
        Search.SaveSettings(&AIni);
        Renova.SaveSettings(&AIni);
        Opt.SaveSettings(&AIni);
    }
    // The keys that are written back; WaitModuleRespond is read only.
    bool SameWritten(const TAllSettings& A) const
    {
        return Opt.ATUartSendIntervalMs == A.Opt.ATUartSendIntervalMs &&
               Opt.ATUdpSendIntervalMs == A.Opt.ATUdpSendIntervalMs &&
               Opt.ATMaxReSendNum == A.Opt.ATMaxReSendNum && Opt.ATShowStream == A.Opt.ATShowStream &&
               Renova.RenovaDevMac == A.Renova.RenovaDevMac && Renova.RenovaDevIp == A.Renova.RenovaDevIp &&
               Renova.RenovaLoIp == A.Renova.RenovaLoIp && Renova.RenovaPath == A.Renova.RenovaPath &&
               Renova.RenovaChkMac == A.Renova.RenovaChkMac && Search.SearchWord == A.Search.SearchWord &&
               Search.SearchPort == A.Search.SearchPort && Sys.SystemLocale == A.Sys.SystemLocale;
    }
};

// Names the program owns and names it does not, in varied case.
const QStringList Names = {"AT",         "Search", "Renova", "System", "Word", "Port", "Locale", "Path",
                           "ShowStream", "Mine",   "search", "MINE",   "Key",  "x",    "Custom", "DevMac"};

bool OwnedKey(const QString& ASection, const QString& AKey)
{
    static const QStringList Owned = {"AT/ATUartSendIntervalMs",
                                      "AT/ATUdpSendIntervalMs",
                                      "AT/ATMaxReSendNum",
                                      "AT/ShowStream",
                                      "Renova/DevMac",
                                      "Renova/DevIp",
                                      "Renova/LoIp",
                                      "Renova/Path",
                                      "Renova/ChkMac",
                                      "Search/Word",
                                      "Search/Port",
                                      "System/Locale"};
    return Owned.contains(ASection + '/' + AKey, Qt::CaseInsensitive);
}

const QString& FilePath()
{
    static const QString path =
        QDir::tempPath() + QStringLiteral("/fuzz_inifile_%1.ini").arg(QCoreApplication::applicationPid());
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    if (ASize < 2)
        return 0;
    const QString section = Names[AData[0] % Names.size()];
    const QString key = Names[AData[1] % Names.size()];
    {
        QFile file(FilePath());
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(FuzzBytes(AData + 2, ASize - 2));
    }

    TIniFile ini(FilePath());
    const QString other = ini.ReadString(section, key, QStringLiteral("\x01missing"));
    TAllSettings loaded;
    loaded.Load(ini);
    // As the window does at its creation; "ShowStream" is written back from the switch.
    gbShowStream = loaded.Opt.ATShowStream;
    loaded.Save(ini);

    TAllSettings again;
    again.Load(ini);
    FUZZ_CHECK(loaded.SameWritten(again));
    if (!OwnedKey(section, key))
        FUZZ_CHECK(ini.ReadString(section, key, QStringLiteral("\x01missing")) == other);

    FUZZ_CHECK(ini.UpdateFile());
    const TIniFile reread(FilePath());
    TAllSettings fromDisk;
    fromDisk.Load(reread);
    FUZZ_CHECK(loaded.SameWritten(fromDisk));
    if (!OwnedKey(section, key))
        FUZZ_CHECK(reread.ReadString(section, key, QStringLiteral("\x01missing")) == other);
    return 0;
}
