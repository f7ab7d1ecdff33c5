/*
 * Builds a popup menu whose single item is a widget with a title, a form of fields and further
 * buttons below it. Fields and buttons join one focus list as they are added, so the order of the
 * calls is the order Tab visits them. Captions are kept together with their resource strings, so
 * that one pass can write the texts again in another language.
 */
#include "uDropDownPanel.h"

#include "uAccessibleNames.h"

#include <QAction>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

TDropDownPanel::TDropDownPanel(const TResString& title, QToolButton* button)
    : QMenu(button)
{
    auto* content = new QWidget(this);
    layout = new QVBoxLayout(content);
    layout->setContentsMargins(8, 6, 8, 8);
    auto* titleLabel = new QLabel(content);
    // The title has to go in before any field: Translate() names the whole menu by the first
    // caption.
    captions.append({titleLabel, title});
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    layout->addWidget(titleLabel);
    fields = new QFormLayout;
    fields->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addLayout(fields);

    contentAction = new QWidgetAction(this);
    contentAction->setDefaultWidget(content);
    addAction(contentAction);
    button->setMenu(this);
    // Comes last because it reads the first caption and writes to contentAction.
    Translate();
}

void TDropDownPanel::AddField(const TResString& caption, QWidget* field)
{
    field->setMinimumWidth(120);
    auto* label = new QLabel;
    label->setBuddy(field);
    captions.append({label, caption});
    focusStops.append(field);
    fields->addRow(label, field);
    // Writes all texts again, which also gives the new label its text and the new field its
    // accessible name.
    Translate();
}

void TDropDownPanel::Translate()
{
    for (const auto& [label, caption] : std::as_const(captions)) {
        label->setText(GetResString(caption));
        // The title label has no buddy and is passed over here.
        if (label->buddy())
            SetAccessibleName(label->buddy(), label->text());
    }
    // Assistive tools name the drop-down and its one item by the title.
    setAccessibleName(captions.constFirst().first->text());
    contentAction->setText(accessibleName());
}

void TDropDownPanel::AddModeSwitch(QAction* action)
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    auto* button = new QToolButton;
    button->setObjectName(action->objectName() + QStringLiteral("Switch"));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setIcon(action->icon());
    button->setText(action->text());
    // With the button as context object the connection ends when the button goes.
    connect(action, &QAction::changed, button, [button, action] { button->setText(action->text()); });
    connect(button, &QToolButton::clicked, this, [this, action] {
        // The popup closes first, so the action does not run under an open menu.
        close();
        action->trigger();
    });
    layout->addWidget(button, 0, Qt::AlignLeft);
    focusStops.append(button);
}

// A menu takes the keys for moving between its items, and this one has a single item that holds
// the fields: the keyboard starts in the first field, and Tab moves between the fields.
void TDropDownPanel::showEvent(QShowEvent* event)
{
    QMenu::showEvent(event);
    if (!focusStops.isEmpty())
        focusStops.constFirst()->setFocus(Qt::PopupFocusReason);
}

bool TDropDownPanel::focusNextPrevChild(bool next)
{
    const qsizetype count = focusStops.size();
    qsizetype at = focusStops.indexOf(focusWidget());
    // With no stop focused the search starts one step outside: of 3 stops, forward starts at 2 and
    // moves to 0, backward starts at 0 and moves to 2.
    if (at < 0)
        at = next ? count - 1 : 0;
    for (qsizetype step = 0; step < count; ++step) {
        // Adding count - 1 steps back by one without going negative. After count steps the search
        // is back at its start, so a lone usable stop keeps the focus.
        at = (at + (next ? 1 : count - 1)) % count;
        if (focusStops.at(at)->isEnabled() && focusStops.at(at)->isVisible()) {
            focusStops.at(at)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return QMenu::focusNextPrevChild(next);
}
