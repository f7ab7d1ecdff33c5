#pragma once

#include "uResString.h"

#include <QList>
#include <QMenu>
#include <QPair>

class QAction;
class QLabel;
class QFormLayout;
class QVBoxLayout;
class QToolButton;
class QWidgetAction;

// The drop-down of a tool bar button: a bold title over captioned fields, shown as the button's menu.
class TDropDownPanel : public QMenu
{
    Q_OBJECT
public:
    TDropDownPanel(const TResString& title, QToolButton* button);

    // Adds a captioned field.
    void AddField(const TResString& caption, QWidget* field);
    // A button at the bottom that runs the action and closes the drop-down: the way into the other
    // connection mode.
    void AddModeSwitch(QAction* action);
    // Shows the title and captions in the active language.
    void Translate();

protected:
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The fields and the mode switch, in the order Tab visits them.
    QList<QWidget*> focusStops;
    // The title first, then the fields' captions.
    QList<QPair<QLabel*, TResString>> captions;
    QWidgetAction* contentAction;
    QFormLayout* fields;
    QVBoxLayout* layout;
};
