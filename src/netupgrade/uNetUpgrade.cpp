/*
 * Creates the shared upgrade server with its log attached, and opens dialogs on it that are filled
 * before they are shown.
 */
#include "uNetUpgrade.h"

#include "uDevRenova.h"
#include "uRenovaSvr.h"

std::shared_ptr<ISubject_Renova> CreateRenovaServer(TLogSink* AMainLog)
{
    auto server = std::make_shared<TRenovaSvr>();
    server->CreatLogCtrl(AMainLog);
    return server;
}

TFrmDevRenova* OpenDevRenova(QWidget* AOwner, const std::shared_ptr<ISubject_Renova>& AServer,
                             const QString& AsFileName, const QString& AsMac, const QString& AsDevIp,
                             const QString& AsSvrIp, int AiBindingIndex)
{
    auto* dialog = new TFrmDevRenova(AOwner, AServer);
    dialog->ParamInit(AsFileName, AsMac, AsDevIp, AsSvrIp, AiBindingIndex);
    // The 580 by 203 dialog has its centre at (289, 101), so an owner centred at (800, 500) puts
    // it at (511, 399).
    if (AOwner)
        dialog->move(AOwner->geometry().center() - dialog->rect().center());
    dialog->show();
    return dialog;
}
