#include "uImportPanel.h"

#include "uCommandFrame.h"
#include "uElidedLabel.h"
#include "uMainRes.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int FileBoxWidth = 266;
constexpr int DelayHeadingWidth = 71;

const QString ScriptSuffix = QStringLiteral("ini");

// Script files first, any file on request, in the active language.
void ShowScriptFiles(QFileDialog& ADialog)
{
    ADialog.setNameFilters({GetResString(resScriptFilter), GetResString(resAllFileFilter)});
    // In the save dialog a name typed without a suffix gets this one: "abc" becomes "abc.ini".
    ADialog.setDefaultSuffix(ScriptSuffix);
}

template <typename T> T* named(T* control, const char* name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

// A bar of controls side by side, without margins of its own.
QHBoxLayout* barLayout(QWidget* bar)
{
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

// Builds the bars and an empty row area; the rows themselves appear only with BuildRows(true).
TImportPanel::TImportPanel(QWidget* parent)
    : QGroupBox(QStringLiteral("导入"), parent)
{
    setObjectName(QStringLiteral("cxGroupBoxImport"));
    // Saving to a script is offered by the layout but has no effect.
    ActionSaveFile = named(new QAction(QStringLiteral("执行导出"), this), "ActionSaveFile");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildFileBar());
    layout->addWidget(BuildButtonBar());
    layout->addWidget(BuildHeadingBar());
    layout->addWidget(BuildRowsArea(), 1);
}

// FFrameDictionary goes before the QWidget base deletes its children. Each frame leaves its parent
// as it is deleted, so none is deleted twice.
TImportPanel::~TImportPanel() = default;

QWidget* TImportPanel::BuildFileBar()
{
    auto* bar = new QWidget(this);
    QHBoxLayout* layout = barLayout(bar);
    cxLabel2 = named(new QLabel(QStringLiteral("选择导入文件:"), bar), "cxLabel2");
    cxComboBoxImport = named(new QComboBox(bar), "cxComboBoxImport");
    cxComboBoxImport->setEditable(true);
    cxComboBoxImport->setFixedWidth(FileBoxWidth);
    cxLabel2->setBuddy(cxComboBoxImport);
    // A press anywhere on the box, its text included, opens the file dialog.
    cxComboBoxImport->installEventFilter(this);
    cxComboBoxImport->lineEdit()->installEventFilter(this);

    ActionLoadFile = named(new QAction(QStringLiteral("执行导入"), this), "ActionLoadFile");
    connect(ActionLoadFile, &QAction::triggered, this, &TImportPanel::ActionLoadFileExecute);
    auto* loadButton = new QToolButton(bar);
    loadButton->setDefaultAction(ActionLoadFile);
    loadButton->hide();

    // The selection's caption grows with the devices selected; it takes the room the bar leaves.
    cxLabelISelectedDevsHint = named(new TElidedLabel(bar), "cxLabelISelectedDevsHint");
    cxLabelISelectedDevsHint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont bold = cxLabelISelectedDevsHint->font();
    bold.setBold(true);
    cxLabelISelectedDevsHint->setFont(bold);
    cxLabelISelectedDevsHint->setStyleSheet(QStringLiteral("color: red;"));

    layout->addWidget(cxLabel2);
    layout->addWidget(cxComboBoxImport);
    layout->addWidget(loadButton);
    layout->addWidget(cxLabelISelectedDevsHint, 1);
    return bar;
}

QWidget* TImportPanel::BuildButtonBar()
{
    auto* bar = new QWidget(this);
    QHBoxLayout* layout = barLayout(bar);
    cxButtonClearall = named(new QPushButton(QStringLiteral("清除所有"), bar), "cxButtonClearall");
    cxButtonSaveas = named(new QPushButton(QStringLiteral("导出到文件"), bar), "cxButtonSaveas");
    cxButtonRun = named(new QPushButton(QStringLiteral("运行"), bar), "cxButtonRun");
    cxButtonStop = named(new QPushButton(QStringLiteral("停止"), bar), "cxButtonStop");
    for (QPushButton* button : {cxButtonClearall, cxButtonSaveas, cxButtonRun, cxButtonStop})
        layout->addWidget(button);
    layout->addStretch(1);

    connect(cxButtonClearall, &QPushButton::clicked, this, &TImportPanel::ClearCommandRows);
    connect(cxButtonSaveas, &QPushButton::clicked, this, &TImportPanel::cxButtonSaveasClick);
    connect(cxButtonRun, &QPushButton::clicked, this, &TImportPanel::RunClicked);
    connect(cxButtonStop, &QPushButton::clicked, this, &TImportPanel::StopClicked);
    return bar;
}

QWidget* TImportPanel::BuildHeadingBar()
{
    auto* bar = new QWidget(this);
    QHBoxLayout* layout = barLayout(bar);
    layout->setContentsMargins(2, 0, 2, 0);
    cxCheckBoxChooseAll =
        named(new QCheckBox(QStringLiteral("Choose all command"), bar), "cxCheckBoxChooseAll");
    cxCheckBoxEnterAll = named(new QCheckBox(QStringLiteral("Enter"), bar), "cxCheckBoxEnterAll");
    auto* delay = new QLabel(QStringLiteral("Delay(ms)"), bar);
    delay->setFixedWidth(DelayHeadingWidth);
    hexHeading = new QLabel(QStringLiteral("Hex"), bar);
    // The headings stand over the rows' columns, counted from the right: the rows give their ticks
    // the headings' widths.
    headingTail = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    layout->addWidget(cxCheckBoxChooseAll, 1);
    layout->addWidget(hexHeading);
    layout->addWidget(cxCheckBoxEnterAll);
    layout->addWidget(delay);
    layout->addSpacerItem(headingTail);

    connect(cxCheckBoxChooseAll, &QCheckBox::clicked, this, &TImportPanel::cxCheckBoxChooseAllClick);
    connect(cxCheckBoxEnterAll, &QCheckBox::clicked, this, &TImportPanel::cxCheckBoxEnterAllClick);
    return bar;
}

QWidget* TImportPanel::BuildRowsArea()
{
    // 24 rows are taller than the window; they scroll.
    auto* area = new QScrollArea(this);
    rowsArea = area;
    area->setWidgetResizable(true);
    // Always there, so the headings above know the rows' width.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setFrameShape(QFrame::NoFrame);
    RzPanel1 = named(new QWidget(area), "RzPanel1");
    auto* layout = new QVBoxLayout(RzPanel1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    area->setWidget(RzPanel1);
    return area;
}

void TImportPanel::EnsureRows()
{
    if (!HasRows())
        SetRowCount(CommandRowCount);
}

void TImportPanel::SetRowCount(int ACount)
{
    const int count = std::max(ACount, CommandRowCount);
    while (RowCount() > count)
        FFrameDictionary.erase(std::prev(FFrameDictionary.end()));
    auto* layout = static_cast<QVBoxLayout*>(RzPanel1->layout());
    for (int k = RowCount(); k < count; ++k) {
        auto row = std::make_unique<TCommandFrame>(k, RzPanel1);
        // Each row goes below the ones before it, above the closing stretch.
        layout->insertWidget(k, row.get());
        row->SetTickWidths(hexHeading->sizeHint().width(), cxCheckBoxEnterAll->sizeHint().width());
        FFrameDictionary[k] = std::move(row);
    }
    const int spacing = cxCheckBoxEnterAll->parentWidget()->layout()->spacing();
    headingTail->changeSize(FFrameDictionary.begin()->second->NumberWidth() + spacing +
                                rowsArea->verticalScrollBar()->sizeHint().width(),
                            0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    cxCheckBoxEnterAll->parentWidget()->layout()->invalidate();
}

// Answers whether there are rows and, if not, has already told the user, so a caller only needs to
// return.
bool TImportPanel::RowsExist()
{
    if (HasRows())
        return true;
    ShowError(ItemNotFoundMessage());
    return false;
}

void TImportPanel::ShowError(const QString& AsMessage)
{
    QMessageBox::critical(this, QGuiApplication::applicationDisplayName(), AsMessage);
}

void TImportPanel::ClearCommandRows()
{
    if (!RowsExist())
        return;
    for (const auto& [k, row] : FFrameDictionary)
        row->SetRow({});
}

void TImportPanel::LoadCommandsFromFile(const QString& AsFileName)
{
    if (!RowsExist())
        return;
    const TScriptLoad load = ReadScriptFile(AsFileName);
    SetRowCount(int(load.Rows.size()));
    for (const auto& [k, row] : FFrameDictionary)
        row->SetRow(load.Rows.value(k));
    if (!load.Error.isEmpty())
        ShowError(load.Error);
    else if (load.RowsLeft > 0)
        ShowError(GetResString(resScriptRowsLeft).arg(MaxScriptRows).arg(load.RowsLeft));
}

// Collects the ticked rows, all or nothing: the first delay that is no integer is reported and
// ends the run with nullopt. Delays in unticked rows are not looked at. Ticked rows with the
// delays "" and "500" give two commands, waiting 0 and 500 ms; with no row ticked the result is an
// empty list, not nullopt.
std::optional<QVector<TCommands>> TImportPanel::CommandsToRun()
{
    if (!RowsExist())
        return std::nullopt;
    QVector<TCommands> commands;
    for (const auto& [k, frame] : FFrameDictionary) {
        const TCommandRow row = frame->Row();
        if (!row.Choose)
            continue;
        QString error;
        const std::optional<TCommands> command = CommandsOf(row, &error);
        if (!command) {
            ShowError(error);
            return std::nullopt;
        }
        commands << *command;
    }
    return commands;
}

void TImportPanel::SetSelectedDevsHint(const QString& AsHint)
{
    cxLabelISelectedDevsHint->SetFullText(AsHint);
}

bool TImportPanel::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == cxComboBoxImport || watched == cxComboBoxImport->lineEdit()) &&
        event->type() == QEvent::MouseButtonPress) {
        // The dialog runs to its end inside the filter. The press is then swallowed, so neither
        // the drop-down list nor the text cursor reacts to it; other events go on to the base
        // class.
        cxComboBoxImportMouseDown();
        return true;
    }
    return QGroupBox::eventFilter(watched, event);
}

void TImportPanel::cxComboBoxImportMouseDown()
{
    QFileDialog dialog(this);
    ShowScriptFiles(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Cancelling keeps the rows: loading again would clear whatever was typed since.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The box keeps the name, and ActionLoadFileExecute takes it from there to load the same file
    // again without the dialog.
    cxComboBoxImport->setEditText(dialog.selectedFiles().constFirst());
    LoadCommandsFromFile(cxComboBoxImport->currentText());
}

void TImportPanel::ActionLoadFileExecute()
{
    LoadCommandsFromFile(cxComboBoxImport->currentText());
}

// Exports all rows, clear ones included, as ParseScript places a row by its line number; a clear
// row becomes "false||false|false|". For an existing file the user chooses: replacing it writes
// the rows in one go, appending shares the loop at the end with new files, and cancelling leaves
// the file as it is.
void TImportPanel::cxButtonSaveasClick()
{
    if (!HasRows())
        return;
    QFileDialog dialog(this, cxButtonSaveas->text());
    ShowScriptFiles(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // An existing script gets its own question below: replace it, or append to it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString fileName = dialog.selectedFiles().constFirst();
    if (QFileInfo::exists(fileName)) {
        QMessageBox question(QMessageBox::Question, dialog.windowTitle(),
                             GetResString(resScriptExists).arg(QDir::toNativeSeparators(fileName)),
                             QMessageBox::Cancel, this);
        question.setObjectName(QStringLiteral("ScriptExistsQuestion"));
        QPushButton* replace =
            question.addButton(GetResString(resScriptReplace), QMessageBox::DestructiveRole);
        replace->setObjectName(QStringLiteral("ScriptReplace"));
        question.addButton(GetResString(resScriptAppend), QMessageBox::AcceptRole)
            ->setObjectName(QStringLiteral("ScriptAppend"));
        question.exec();
        if (question.clickedButton() == replace) {
            QVector<TCommandRow> rows;
            for (const auto& [k, row] : FFrameDictionary)
                rows << row->Row();
            QString error;
            if (!WriteScriptFile(fileName, rows, &error))
                ShowError(error);
            // Leaves whether or not the write succeeded; going on would append the same rows a
            // second time.
            return;
        }
        // Cancel ends here, and so does closing the question with Escape. Only the append button
        // has AcceptRole.
        if (question.buttonRole(question.clickedButton()) != QMessageBox::AcceptRole)
            return;
    }
    // The first append creates a new file. A failure stops the loop, but lines already appended
    // stay in the file.
    for (const auto& [k, row] : FFrameDictionary) {
        QString error;
        if (!AppendTextLine(fileName, ScriptLine(row->Row()), &error)) {
            ShowError(error);
            return;
        }
    }
}

void TImportPanel::cxCheckBoxChooseAllClick()
{
    if (!RowsExist())
        return;
    // Works in both directions, since unticking the heading unticks all rows. A row changed by
    // hand later does not change the heading.
    for (const auto& [k, row] : FFrameDictionary)
        row->SetChoose(cxCheckBoxChooseAll->isChecked());
}

void TImportPanel::cxCheckBoxEnterAllClick()
{
    if (!RowsExist())
        return;
    // SetEnter touches the line-end tick alone; SetRow would overwrite the command and delay as
    // well.
    for (const auto& [k, row] : FFrameDictionary)
        row->SetEnter(cxCheckBoxEnterAll->isChecked());
}
