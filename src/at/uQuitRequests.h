#pragma once

#include <QObject>
#include <functional>

// Calls AOnQuit on AContext's thread when the system asks the process to end: a termination or
// interrupt request, or the terminal going away, with the signal's number (SIGINT for a console's
// Ctrl+C or close on Windows), so that a program can end with 128 plus it as shells expect.
// Programs use it to end the way their own close does, so everything their shut-down writes is
// written.
void OnQuitRequests(QObject* AContext, std::function<void(int ASignal)> AOnQuit);
