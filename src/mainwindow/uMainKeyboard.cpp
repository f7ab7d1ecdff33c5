// The main window from the keyboard alone: every tool bar button in the Tab chain, the drop-downs of
// the split buttons on Alt+Down, and Tab leaving the log and send boxes rather than typing a tab.
#include "uLogBox.h"
#include "uMain.h"

#include <QPlainTextEdit>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>

void TfrmMain::OpenToKeyboard()
{
    // A tool bar keeps its buttons out of the Tab chain.
    for (QToolBar* bar : findChildren<QToolBar*>()) {
        for (QToolButton* button : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            button->setFocusPolicy(Qt::TabFocus);
            // Space runs a split button's own action; Alt+Down opens its drop-down, as for a drop-down list.
            if (button->menu() && button->popupMode() == QToolButton::MenuButtonPopup)
                connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Down), button, nullptr, nullptr,
                                      Qt::WidgetShortcut),
                        &QShortcut::activated, button, &QToolButton::showMenu);
        }
    }
    // The History and Save Log buttons come last on the bar but were made after the rest of the window.
    setTabOrder(MainToolBar->widgetForAction(ActionLang), MainToolBar->widgetForAction(ActionHistory));
    setTabOrder(MainToolBar->widgetForAction(ActionHistory), MainToolBar->widgetForAction(ActionSaveLog));
    for (QPlainTextEdit* box : {static_cast<QPlainTextEdit*>(cxRichEditLog), cxRichEditSend})
        box->setTabChangesFocus(true);
}
