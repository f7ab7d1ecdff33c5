#pragma once

#include <QObject>
#include <functional>

// Calls AOnQuit on AContext's thread when the system asks the process to end: a termination or
// interrupt request, or the terminal going away. Programs use it to end the way their own close
// does, so everything their shut-down writes is written.
void OnQuitRequests(QObject* AContext, std::function<void()> AOnQuit);
