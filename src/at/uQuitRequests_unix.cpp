#include "uQuitRequests.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A signal handler may only do async-signal-safe work: it writes one byte into a socket pair whose
// other end the event loop watches.
int quitPipe[2] = {-1, -1};

void onQuitSignal(int ASignal)
{
    const char byte = char(ASignal);
    [[maybe_unused]] const ssize_t written = ::write(quitPipe[0], &byte, 1);
}

} // namespace

void OnQuitRequests(QObject* AContext, std::function<void(int ASignal)> AOnQuit)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, quitPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(quitPipe[1], QSocketNotifier::Read, AContext);
    QObject::connect(notifier, &QSocketNotifier::activated, AContext, [AOnQuit = std::move(AOnQuit)] {
        char drained[16];
        const ssize_t n = ::read(quitPipe[1], drained, sizeof drained);
        if (n > 0)
            AOnQuit(drained[n - 1]);
    });

    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}
