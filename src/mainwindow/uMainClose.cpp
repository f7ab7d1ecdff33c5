// The main window's close: the modules are left in a state the log tells before it closes.
#include "uMain.h"
#include "uModuleCommands.h"

#include <QCloseEvent>
#include <QTimer>

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (!FCommands || FCommands->CloseRequested([this] { QTimer::singleShot(0, this, &QWidget::close); })) {
        QMainWindow::closeEvent(event);
        return;
    }
    event->ignore();
}
