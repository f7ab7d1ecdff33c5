/*
 * Watches focus changes during the guard's life, to tell a push by disabling from later moves.
 */
#include "uKeepFocus.h"

#include <QApplication>

TKeepFocus::TKeepFocus()
    : held(QApplication::focusWidget())
{
    if (!held)
        return;
    watch = QObject::connect(qApp, &QApplication::focusChanged, [this](QWidget* from, QWidget*) {
        if (pushedAway)
            movedOn = true; // by the user, or by a window the handler opened
        else if (from == held && !held->isEnabled())
            pushedAway = true;
    });
}

TKeepFocus::~TKeepFocus()
{
    // The lambda captures this, so the connection must end with the guard.
    QObject::disconnect(watch);
    // held reads null if the widget was destroyed meanwhile.
    if (pushedAway && !movedOn && held && held->isEnabled() && held->isVisible())
        held->setFocus(Qt::OtherFocusReason);
}
