#pragma once

#include <QMenu>

class QAction;
class QFormLayout;
class QVBoxLayout;
class QToolButton;

// The drop-down of a tool bar button: a bold title over captioned fields, shown as the button's menu.
class TDropDownPanel : public QMenu
{
    Q_OBJECT
public:
    TDropDownPanel(const QString& title, QToolButton* button);

    // Adds a captioned field; the panel keeps it at the given width when one is given.
    void AddField(const QString& caption, QWidget* field, int width = 0);
    // A button at the bottom that runs the action and closes the drop-down: the way into the other
    // connection mode.
    void AddModeSwitch(QAction* action);

private:
    QFormLayout* fields;
    QVBoxLayout* layout;
};
