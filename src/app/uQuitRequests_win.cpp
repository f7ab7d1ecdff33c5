#include "uQuitRequests.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <windows.h>

namespace {

QPointer<QWidget> quitTarget;

// Runs on a thread of its own: hand the close to the window's thread.
BOOL WINAPI onConsoleEvent(DWORD)
{
    if (quitTarget)
        QMetaObject::invokeMethod(quitTarget, "close", Qt::QueuedConnection);
    return TRUE;
}

} // namespace

void CloseOnQuitRequests(QWidget* window)
{
    quitTarget = window;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}
