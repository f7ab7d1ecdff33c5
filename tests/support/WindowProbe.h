#pragma once

#include "uHistoryView.h"
#include "uLogBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QtGlobal>
#include <functional>
#include <optional>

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

// The newest record the history shows that AWanted accepts, waited for up to 5 s while the
// records writer's thread keeps it.
inline std::optional<TProvisionRecord>
NewestRecord(const std::function<bool(const TProvisionRecord&)>& AWanted)
{
    THistoryView view;
    std::optional<TProvisionRecord> found;
    QElapsedTimer clock;
    clock.start();
    while (!found && clock.elapsed() < 5000) {
        view.Refresh();
        for (const TProvisionRecord& record : view.Shown())
            if (AWanted(record))
                found = record;
        if (!found)
            QTest::qWait(100);
    }
    return found;
}
