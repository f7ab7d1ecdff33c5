#pragma once

#include "uLibraryLoader.h"
#include "uPluginEntry.h"
#include "uQNotify.h"
#include "uQService.h"

#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QLibrary;

// The one plug-in manager of the process. It lives in the kit's shared library, so the program
// and every plug-in reach the same instance. Everything but the notification manager is used on
// the user-interface thread only.
class TARVO_PLUGINKIT_EXPORT TPluginManager
{
public:
    static TPluginManager& Instance();

    TPluginManager(const TPluginManager&) = delete;
    TPluginManager& operator=(const TPluginManager&) = delete;

    // The service at a path such as "/Services/Forms/Uart/Renova"; nullptr when any part is missing.
    std::shared_ptr<TQService> Find(const QString& AsPath) const;
    // The folder at a path, making missing folders; nullptr when a service that is no folder
    // stands on the way.
    std::shared_ptr<TQServices> ForcePath(const QString& AsPath);

    TQNotifyManager& NotifyManager() { return FNotifyManager; }

    void AddLoader(std::unique_ptr<TLibraryLoader> ALoader);
    // Loads the libraries of every loader added since the last start. A library already loaded
    // is not loaded again; one that fails is reported through its loader and skipped.
    void Start();
    // Runs the unload entries of the loaded plug-ins, newest first. Their code stays mapped until
    // the process ends, so nothing they leave behind points into unmapped memory.
    void Stop();
    // File paths of the plug-ins loaded, in load order.
    QStringList LoadedPlugins() const;

private:
    TPluginManager();
    ~TPluginManager();

    void LoadLibrary(const QString& AsFile, const TLibraryLoader& ALoader);

    struct TLoadedPlugin
    {
        QString sFile;
        std::unique_ptr<QLibrary> Library;
        TPluginEntry Unload;
    };

    std::shared_ptr<TQServices> FRoot;
    TQNotifyManager FNotifyManager;
    std::vector<std::unique_ptr<TLibraryLoader>> FLoaders;
    size_t FiStartedLoaders = 0;
    QSet<QString> FTriedFiles;
    std::vector<TLoadedPlugin> FPlugins;
};
