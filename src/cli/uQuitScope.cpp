/*
 * Routes a quit request to the handler of the newest living scope. Scopes enter a shared list when
 * constructed and leave it when destroyed.
 */
#include "uQuitScope.h"

#include "uCliError.h"
#include "uQuitRequests.h"

#include <QList>
#include <cstdio>
#include <cstdlib>

namespace {

QList<TQuitScope*>& Scopes()
{
    static QList<TQuitScope*> scopes;
    return scopes;
}

} // namespace

TQuitScope::TQuitScope(std::function<void(int ASignal)> AOnQuit)
    : FOnQuit(std::move(AOnQuit))
{
    Scopes().append(this);
}

TQuitScope::~TQuitScope()
{
    Scopes().removeOne(this);
}

void TQuitScope::Install(QObject* AContext)
{
    OnQuitRequests(AContext, [](int ASignal) {
        if (!Scopes().isEmpty()) {
            Scopes().last()->FOnQuit(ASignal);
            return;
        }
        // std::_Exit need not flush stdio buffers, so pending output could be lost without these
        // calls.
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(ExitCodeOfSignal(ASignal));
    });
}
