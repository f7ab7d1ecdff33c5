#include "uDropDownPanel.h"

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
    captions.append({titleLabel, title});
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
    Translate();
}

void TDropDownPanel::AddField(const TResString& caption, QWidget* field)
{
    field->setMinimumWidth(120);
    auto* label = new QLabel;
    captions.append({label, caption});
    fields->addRow(label, field);
    Translate();
}

void TDropDownPanel::Translate()
{
    for (const auto& [label, caption] : std::as_const(captions))
        label->setText(GetResString(caption));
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
