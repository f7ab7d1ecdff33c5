#include "QuitSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <functional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A signal handler may only do async-signal-safe work: it writes one byte into a socket pair whose
// other end the event loop watches.
int quitPipe[2] = {-1, -1};

void OnQuitSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(quitPipe[0], &byte, 1);
}

} // namespace

void WatchQuitRequests(QObject* AContext, bool AbStdinLifeline, std::function<void()> AOnQuit)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, quitPipe) == 0) {
        auto* notifier = new QSocketNotifier(quitPipe[1], QSocketNotifier::Read, AContext);
        QObject::connect(notifier, &QSocketNotifier::activated, AContext, [AOnQuit] {
            char drained[16];
            [[maybe_unused]] const ssize_t n = ::read(quitPipe[1], drained, sizeof drained);
            AOnQuit();
        });
        struct sigaction action = {};
        action.sa_handler = OnQuitSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGINT, &action, nullptr);
    }
    // A launcher that dies closes its end of the pipe, which ends the simulator as well.
    if (AbStdinLifeline) {
        auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, AContext);
        QObject::connect(notifier, &QSocketNotifier::activated, AContext, [notifier, AOnQuit] {
            char buffer[256];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                notifier->setEnabled(false);
                AOnQuit();
            }
        });
    }
}
