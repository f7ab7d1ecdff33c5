#include "uQuitRequests.h"

#include <QMetaObject>
#include <QPointer>
#include <csignal>
#include <windows.h>

namespace {

QPointer<QObject> quitContext;
std::function<void(int ASignal)> quitAction;

// Runs on a thread of its own: hand the request to the context's thread.
BOOL WINAPI onConsoleEvent(DWORD)
{
    if (quitContext)
        QMetaObject::invokeMethod(
            quitContext, [] { quitAction(SIGINT); }, Qt::QueuedConnection);
    return TRUE;
}

} // namespace

void OnQuitRequests(QObject* AContext, std::function<void(int ASignal)> AOnQuit)
{
    quitContext = AContext;
    quitAction = std::move(AOnQuit);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}
