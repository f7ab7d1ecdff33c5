// The main window's close while one-key sets run: the modules are left in a state the log tells.
#include "uClosingRun.h"
#include "uMain.h"
#include "uMainRes.h"
#include "uModuleCommands.h"
#include "uModuleTurns.h"
#include "uRichEditCtrl.h"

#include <QCloseEvent>
#include <QTimer>

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (FbModulesLeft || !FClosingRun) {
        QMainWindow::closeEvent(event);
        return;
    }
    if (FClosingRun->Running()) {
        event->ignore();
        return;
    }
    // Nothing clicked but not yet started runs any more; a running set stops after its order on
    // its way, and the window closes once each module's state is told.
    FTurns->Close();
    const bool waiting = FClosingRun->Start([this] {
        FbModulesLeft = true;
        FCommands->Closed();
        QTimer::singleShot(0, this, &QWidget::close);
    });
    if (!waiting) {
        FbModulesLeft = true;
        FCommands->Closed();
        QMainWindow::closeEvent(event);
        return;
    }
    FMainLog->AddHint(GetResString(resClosingStopsSets));
    event->ignore();
}
