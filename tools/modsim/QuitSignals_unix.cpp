/*
 * Two independent triggers, a quit request and the end of standard input, run the same callback
 * through AContext.
 */
#include "QuitSignals.h"

#include "uQuitRequests.h"

#include <QSocketNotifier>
#include <cerrno>
#include <functional>
#include <unistd.h>

QCommandLineOption StdinLifelineOption()
{
    return QCommandLineOption("stdin-lifeline", "Exit when standard input reaches its end.");
}

void WatchQuitRequests(QObject* AContext, bool AbStdinLifeline, std::function<void()> AOnQuit)
{
    OnQuitRequests(AContext, [AOnQuit](int) { AOnQuit(); });
    // A launcher that dies closes its end of the pipe, which ends the simulator as well.
    if (AbStdinLifeline) {
        auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, AContext);
        QObject::connect(notifier, &QSocketNotifier::activated, AContext, [notifier, AOnQuit] {
            char buffer[256];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            // Zero bytes means the end of input, while EINTR and EAGAIN only mean nothing was read
            // this time. A descriptor at its end stays readable, so an enabled notifier would fire
            // again and again.
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                notifier->setEnabled(false);
                AOnQuit();
            }
        });
    }
}
