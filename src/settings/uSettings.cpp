/*
 * Holds the process-wide settings objects and ties their lifetime to one file. CreateSettings
 * remembers the file name, then builds and loads each object; FreeSettings saves and frees them in
 * reverse order under that same name. Objects that were not created are skipped, so a second
 * FreeSettings does nothing and returns true.
 */
#include "uSettings.h"

#include <QDebug>

std::unique_ptr<TIniOpt> IniOpt;
std::unique_ptr<TIniRenova> IniRenova;
std::unique_ptr<TIniSearch> IniSearch;
std::unique_ptr<TIniRecords> IniRecords;
std::unique_ptr<TIniSys> IniSys;

namespace {

QString gsCfgIniName;

template <typename TSettings> void CreateAndLoad(std::unique_ptr<TSettings>& instance)
{
    instance = std::make_unique<TSettings>();
    instance->LoadFromFile(gsCfgIniName);
}

// Only the first failure is kept: the same file fails the same way for every object.
template <typename TSettings> void SaveAndFree(std::unique_ptr<TSettings>& instance, QString& firstError)
{
    if (!instance)
        return;
    QString error;
    // A null firstError means no failure so far, so a failure without a text is given one;
    // otherwise FreeSettings would report success.
    if (!instance->SaveToFile(gsCfgIniName, &error) && firstError.isNull())
        firstError = error.isNull() ? QStringLiteral("unknown error") : error;
    instance.reset();
}

} // namespace

void CreateSettings(const QString& cfgIniName)
{
    gsCfgIniName = cfgIniName;
    CreateAndLoad(IniOpt);
    CreateAndLoad(IniRenova);
    CreateAndLoad(IniSearch);
    CreateAndLoad(IniRecords);
    CreateAndLoad(IniSys);
}

bool FreeSettings()
{
    QString firstError;
    SaveAndFree(IniSys, firstError);
    SaveAndFree(IniRecords, firstError);
    SaveAndFree(IniSearch, firstError);
    SaveAndFree(IniRenova, firstError);
    SaveAndFree(IniOpt, firstError);
    if (firstError.isNull())
        return true;
    qWarning().noquote()
        << QStringLiteral("Settings not saved: cannot write \"%1\": %2").arg(gsCfgIniName, firstError);
    return false;
}
