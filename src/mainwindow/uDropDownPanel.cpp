#include "uDropDownPanel.h"

#include <QFormLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

TDropDownPanel::TDropDownPanel(const QString& title, QToolButton* button)
    : QMenu(button)
{
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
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
