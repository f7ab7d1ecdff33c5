#pragma once

#include "uLogBox.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QtGlobal>
#include <functional>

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

// Presses Tab until the control has the focus; false when the whole chain went by without it.
inline bool TabTo(QWidget* control)
{
    for (int i = 0; i < 200; ++i) {
        if (QApplication::focusWidget() == control)
            return true;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return false;
}

// Hands the next modal dialog to answer once it shows, from the event loop of whatever step opens it.
inline void WhenModalShows(std::function<void(QWidget*)> answer)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            answer(dialog);
        }
    });
    poll->start(20);
}
