#pragma once

#include <QObject>
#include <functional>

// What Ctrl+C or a termination request does while a command runs: the innermost live scope's
// handler is called with the signal, on the main thread; outside every scope the command ends at
// once with 128 plus the signal, as nothing it does then needs finishing.
class TQuitScope
{
public:
    explicit TQuitScope(std::function<void(int ASignal)> AOnQuit);
    ~TQuitScope();
    TQuitScope(const TQuitScope&) = delete;
    TQuitScope& operator=(const TQuitScope&) = delete;

    // Once, from main(), before any command runs.
    static void Install(QObject* AContext);

private:
    std::function<void(int ASignal)> FOnQuit;
};
