#include "uAppPaths.h"
#include "uFrmRenova.h"
#include "uPluginEntry.h"
#include "uPluginManager.h"
#include "uPluginPaths.h"
#include "uQFormService.h"
#include "uQParams.h"

// Tells the program how a flash loader run ended, so that it keeps the upgrade's record.
static void TellEnded(const QString& AsPort, const QString& AsFile, bool ASucceeded, const QString& AsError)
{
    TQParams params;
    params.Add(RenovaPortParam, ptUtf8String, AsPort);
    params.Add(RenovaFileParam, ptUtf8String, AsFile);
    params.Add(RenovaResultParam, ptUtf8String, ASucceeded ? QStringLiteral("ok") : QStringLiteral("failed"));
    params.Add(RenovaErrorParam, ptUtf8String, AsError);
    TQNotifyManager& notifications = TPluginManager::Instance().NotifyManager();
    notifications.Send(notifications.IdByName(RenovaEndedName), params);
}

TARVO_PLUGIN_ENTRY void TarvoPluginLoad()
{
    auto folder = TPluginManager::Instance().ForcePath(UartFormsPath);
    if (folder)
        folder->Add(std::make_shared<TQFormService>(RenovaServiceName, [] {
            auto* form = new TfrmRenova(GetAppPath());
            form->OnEnded = TellEnded;
            return form;
        }));
}

TARVO_PLUGIN_ENTRY void TarvoPluginUnload()
{
    // Removing the service deletes the window while this library's code is still there.
    if (auto folder = TPluginManager::Instance().ForcePath(UartFormsPath))
        folder->Remove(RenovaServiceName);
}
