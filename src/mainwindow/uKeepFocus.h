#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

// Held for the run of a handler that disables its own button. Disabling the focused button sends
// the keyboard focus on to the next control, which may be one that destroys work (a second Space
// there acts at once). When the guard ends, the focus goes back to the button if the button can take
// it again and the focus still sits where the disabling sent it; a focus the user moved meanwhile
// stays where the user put it.
class TKeepFocus
{
public:
    TKeepFocus();
    ~TKeepFocus();
    TKeepFocus(const TKeepFocus&) = delete;
    TKeepFocus& operator=(const TKeepFocus&) = delete;

private:
    QPointer<QWidget> held;
    bool pushedAway = false;
    bool movedOn = false;
    QMetaObject::Connection watch;
};
