#include "uDropDownPanel.h"

#include <QAction>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

TDropDownPanel::TDropDownPanel(const QString& title, QToolButton* button)
    : QMenu(button)
{
    auto* content = new QWidget(this);
    layout = new QVBoxLayout(content);
    layout->setContentsMargins(8, 6, 8, 8);
    auto* titleLabel = new QLabel(title, content);
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    layout->addWidget(titleLabel);
    fields = new QFormLayout;
    fields->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addLayout(fields);

    auto* action = new QWidgetAction(this);
    action->setDefaultWidget(content);
    addAction(action);
    button->setMenu(this);
}

void TDropDownPanel::AddField(const QString& caption, QWidget* field, int width)
{
    if (width > 0)
        field->setFixedWidth(width);
    else
        field->setMinimumWidth(120);
    fields->addRow(caption, field);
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
    connect(action, &QAction::changed, button, [button, action] { button->setText(action->text()); });
    connect(button, &QToolButton::clicked, this, [this, action] {
        close();
        action->trigger();
    });
    layout->addWidget(button, 0, Qt::AlignLeft);
}
