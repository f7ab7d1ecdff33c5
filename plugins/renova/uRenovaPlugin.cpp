#include "uAppPaths.h"
#include "uFrmRenova.h"
#include "uPluginEntry.h"
#include "uPluginManager.h"
#include "uPluginPaths.h"
#include "uQFormService.h"
#include "uResString.h"

// The library's own copy of the resource-string functions asks the program's language, which the
// program publishes through the plug-in manager.
static QString ProgramText(const TResString& ARes)
{
    const auto& lookup = TPluginManager::Instance().TextLookup();
    return lookup ? lookup(ARes.name, ARes.english) : QString::fromUtf8(ARes.english);
}

TARVO_PLUGIN_ENTRY void TarvoPluginLoad()
{
    SetResStringLookup(ProgramText);
    auto folder = TPluginManager::Instance().ForcePath(UartFormsPath);
    if (folder)
        folder->Add(
            std::make_shared<TQFormService>(RenovaServiceName, [] { return new TfrmRenova(GetAppPath()); }));
}

TARVO_PLUGIN_ENTRY void TarvoPluginUnload()
{
    // Removing the service deletes the window while this library's code is still there.
    if (auto folder = TPluginManager::Instance().ForcePath(UartFormsPath))
        folder->Remove(RenovaServiceName);
    SetResStringLookup({});
}
