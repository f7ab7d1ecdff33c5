#include "uCommandFrame.h"

#include "uMainRes.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int FrameWidth = 451;
constexpr int FrameHeight = 34;
constexpr int CommandWidth = 121;
constexpr int DelayWidth = 71;

// Creates, names and assigns a control in one expression, keeping its own type.
template <typename T> T* named(T* control, const char* name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

} // namespace

TCommandFrame::TCommandFrame(int AIndex, QWidget* parent)
    : QWidget(parent)
    , index(AIndex)
{
    setObjectName(QStringLiteral("C%1").arg(AIndex));
    resize(FrameWidth, FrameHeight);
    setFixedHeight(FrameHeight);
    const QString number = QString::number(AIndex + 1);

    cxCheckBoxChoose = named(new QCheckBox(number, this), "cxCheckBoxChoose");
    cxTextEditCommand = named(new QLineEdit(this), "cxTextEditCommand");
    cxTextEditCommand->setMinimumWidth(CommandWidth);
    cxCheckBoxHex = named(new QCheckBox(this), "cxCheckBoxHex");
    cxCheckBoxEnter = named(new QCheckBox(this), "cxCheckBoxEnter");
    cxTextEditDelay = named(new QLineEdit(this), "cxTextEditDelay");
    cxTextEditDelay->setFixedWidth(DelayWidth);
    // The number button is part of the row but does nothing.
    cxButtonNo = named(new QPushButton(number, this), "cxButtonNo");
    // Measured for three digits in the current font, so rows 1 and 24 get equally wide buttons.
    cxButtonNo->setFixedWidth(cxButtonNo->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 16);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(cxCheckBoxChoose);
    // The command box alone stretches and takes the spare width.
    layout->addWidget(cxTextEditCommand, 1);
    layout->addWidget(cxCheckBoxHex);
    layout->addWidget(cxCheckBoxEnter);
    layout->addWidget(cxTextEditDelay);
    layout->addWidget(cxButtonNo);
    // Comes last because it needs all six controls.
    NameControls();
}

void TCommandFrame::NameControls()
{
    const QString number = QString::number(index + 1);
    const std::pair<QWidget*, const TResString&> names[] = {
        {cxCheckBoxChoose, resNameRowChoose}, {cxTextEditCommand, resNameRowCommand},
        {cxCheckBoxHex, resNameRowHex},       {cxCheckBoxEnter, resNameRowEnter},
        {cxTextEditDelay, resNameRowDelay},   {cxButtonNo, resNameRowNumber},
    };
    // The row's number fills the place marker of each string: index 2 gives "3".
    for (const auto& [control, name] : names)
        control->setAccessibleName(GetResString(name).arg(number));
}

void TCommandFrame::SetTickWidths(int AiHex, int AiEnter)
{
    cxCheckBoxHex->setFixedWidth(AiHex);
    cxCheckBoxEnter->setFixedWidth(AiEnter);
}

int TCommandFrame::NumberWidth() const
{
    return cxButtonNo->minimumWidth();
}

TCommandRow TCommandFrame::Row() const
{
    // The values must follow the field order of TCommandRow. Hex and Enter are both bool, so
    // swapping them would still compile.
    return {cxCheckBoxChoose->isChecked(), cxTextEditCommand->text(), cxCheckBoxHex->isChecked(),
            cxCheckBoxEnter->isChecked(), cxTextEditDelay->text()};
}

// A default TCommandRow clears the row: ticks off, both texts empty.
void TCommandFrame::SetRow(const TCommandRow& ARow)
{
    cxCheckBoxChoose->setChecked(ARow.Choose);
    cxTextEditCommand->setText(ARow.Command);
    cxCheckBoxHex->setChecked(ARow.Hex);
    cxCheckBoxEnter->setChecked(ARow.Enter);
    cxTextEditDelay->setText(ARow.Delay);
}

void TCommandFrame::SetChoose(bool AbChoose)
{
    cxCheckBoxChoose->setChecked(AbChoose);
}

void TCommandFrame::SetEnter(bool AbEnter)
{
    cxCheckBoxEnter->setChecked(AbEnter);
}
