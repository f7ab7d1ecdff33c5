#pragma once

#include <QMenu>

class QFormLayout;
class QToolButton;

// The drop-down of a tool bar button: a bold title over captioned fields, shown as the button's menu.
class TDropDownPanel : public QMenu
{
    Q_OBJECT
public:
    TDropDownPanel(const QString& title, QToolButton* button);

    // Adds a captioned field; the panel keeps it at the given width when one is given.
    void AddField(const QString& caption, QWidget* field, int width = 0);

private:
    QFormLayout* fields;
};
