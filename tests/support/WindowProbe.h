#pragma once

#include "uLogBox.h"

#include <QWidget>
#include <QtGlobal>

// Finding the window's controls by their object names, as a user finds them by their captions. A
// missing control ends the test run: every later step would fail for the same reason.
template <typename T> T* FindControl(const QObject* root, const char* name)
{
    T* found = root->findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no control named %s", name);
    return found;
}

// The main log's whole text, with every line written so far.
inline QString MainLogText(const QObject* window)
{
    auto* box = FindControl<TLogBox>(window, "cxRichEditLog");
    box->sink()->Flush();
    return box->toPlainText();
}
