#pragma once

#include <QCommandLineOption>
#include <QObject>
#include <functional>

// Calls AOnQuit on the event loop's thread when the system asks the process to end, and when standard input
// reaches its end if AbStdinLifeline is set.
void WatchQuitRequests(QObject* AContext, bool AbStdinLifeline, std::function<void()> AOnQuit);

// --stdin-lifeline, the option every simulator takes for AbStdinLifeline above.
QCommandLineOption StdinLifelineOption();
