// The main window's close while one-key sets run: the modules are left in a state the log tells.
#include "uClosingRun.h"
#include "uMain.h"
#include "uMainRes.h"
#include "uModuleTurns.h"
#include "uRichEditCtrl.h"

#include <QCloseEvent>
#include <QTimer>

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (modulesLeft || !closingRun) {
        QMainWindow::closeEvent(event);
        return;
    }
    if (closingRun->Running()) {
        event->ignore();
        return;
    }
    // Nothing clicked but not yet started runs any more; a running set stops after its order on
    // its way, and the window closes once each module's state is told.
    turns->Close();
    const bool waiting = closingRun->Start([this] {
        modulesLeft = true;
        QTimer::singleShot(0, this, &QWidget::close);
    });
    if (!waiting) {
        modulesLeft = true;
        QMainWindow::closeEvent(event);
        return;
    }
    FMainLog->AddHint(GetResString(resClosingStopsSets));
    event->ignore();
}
