#pragma once

#include "uObservers.h"

#include <memory>

class QWidget;
class TFrmDevRenova;
class TLogSink;

// What the main window needs for network upgrades.

// The one upgrade server of the program run, logging into AMainLog. Create it on first use and keep
// it as long as the window lives; dialogs share it.
std::shared_ptr<ISubject_Renova> CreateRenovaServer(TLogSink* AMainLog);

// Creates an upgrade dialog owned by AOwner for one device found by the search, fills it and shows
// it without blocking. AsDevIp is the source address of the device's search reply; AsSvrIp and
// AiBindingIndex are the local address and index of the binding that heard it.
TFrmDevRenova* OpenDevRenova(QWidget* AOwner, const std::shared_ptr<ISubject_Renova>& AServer,
                             const QString& AsFileName, const QString& AsMac, const QString& AsDevIp,
                             const QString& AsSvrIp, int AiBindingIndex);
