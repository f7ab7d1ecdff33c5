#include "uPluginManager.h"

#include <QFileInfo>
#include <QLibrary>
#include <exception>

TPluginManager& TPluginManager::Instance()
{
    // Never destroyed: at process exit the plug-ins' windows and the application object may be
    // gone already, so tearing services down then would touch freed objects.
    static TPluginManager* instance = new TPluginManager;
    return *instance;
}

TPluginManager::TPluginManager()
    : FRoot(std::make_shared<TQServices>(QStringLiteral("/")))
{}

TPluginManager::~TPluginManager() = default;

std::shared_ptr<TQService> TPluginManager::Find(const QString& AsPath) const
{
    std::shared_ptr<TQService> node = FRoot;
    for (const QString& part : AsPath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        auto folder = std::dynamic_pointer_cast<TQServices>(node);
        if (!folder)
            return nullptr;
        node = folder->ByName(part);
        if (!node)
            return nullptr;
    }
    return node;
}

std::shared_ptr<TQServices> TPluginManager::ForcePath(const QString& AsPath)
{
    std::shared_ptr<TQServices> folder = FRoot;
    for (const QString& part : AsPath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        std::shared_ptr<TQService> child = folder->ByName(part);
        if (!child) {
            child = std::make_shared<TQServices>(part);
            folder->Add(child);
        }
        folder = std::dynamic_pointer_cast<TQServices>(child);
        if (!folder)
            return nullptr;
    }
    return folder;
}

void TPluginManager::AddLoader(std::unique_ptr<TLibraryLoader> ALoader)
{
    if (ALoader)
        FLoaders.push_back(std::move(ALoader));
}

void TPluginManager::Start()
{
    for (; FiStartedLoaders < FLoaders.size(); ++FiStartedLoaders) {
        const TLibraryLoader& loader = *FLoaders[FiStartedLoaders];
        for (const QString& file : loader.LibraryFiles())
            LoadLibrary(file, loader);
    }
}

void TPluginManager::LoadLibrary(const QString& AsFile, const TLibraryLoader& ALoader)
{
    // The same library reached twice (another loader, a link) would register its services twice.
    const QString canonical = QFileInfo(AsFile).canonicalFilePath();
    if (FTriedFiles.contains(canonical))
        return;
    FTriedFiles.insert(canonical);

    auto library = std::make_unique<QLibrary>(AsFile);
    if (!library->load()) {
        ALoader.ReportError(QStringLiteral("Plug-in library not loaded: %1").arg(library->errorString()));
        return;
    }
    auto load = reinterpret_cast<TPluginEntry>(library->resolve(PluginLoadEntryName));
    auto unload = reinterpret_cast<TPluginEntry>(library->resolve(PluginUnloadEntryName));
    if (!load || !unload) {
        // Our own shared libraries sit beside the program too; they are simply not plug-ins.
        library->unload();
        return;
    }
    try {
        load();
    } catch (const std::exception& e) {
        ALoader.ReportError(QStringLiteral("Plug-in library %1 failed to start: %2").arg(AsFile, e.what()));
        return;
    }
    FPlugins.push_back({AsFile, std::move(library), unload});
}

void TPluginManager::Stop()
{
    while (!FPlugins.empty()) {
        TLoadedPlugin plugin = std::move(FPlugins.back());
        FPlugins.pop_back();
        plugin.Unload();
    }
    // A later start (a new host in the same process) loads and registers everything again.
    FLoaders.clear();
    FiStartedLoaders = 0;
    FTriedFiles.clear();
}

QStringList TPluginManager::LoadedPlugins() const
{
    QStringList files;
    for (const TLoadedPlugin& plugin : FPlugins)
        files.append(plugin.sFile);
    return files;
}
