// The main window's command scripts: the way to the panel, building its rows, and running the
// ticked rows one after another through the current transport.
#include "uCommandScripts.h"
#include "uImportPanel.h"
#include "uJobPool.h"
#include "uMain.h"
#include "uMainRes.h"

#include <QAction>
#include <QGroupBox>
#include <QToolButton>
#include <QVBoxLayout>

QToolButton* TfrmMain::BuildImportEntry(QWidget* parent)
{
    // The layout never shows the import action's own tool bar button, and a hidden action cannot
    // be triggered; this button beside the send button is the way to the panel. It flips the
    // action's check state and shows the action's caption in the current language.
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("cxButtonImport"));
    button->setCheckable(true);
    button->setText(ActionImport->text());
    connect(button, &QToolButton::toggled, ActionImport, &QAction::setChecked);
    connect(ActionImport, &QAction::toggled, button, &QToolButton::setChecked);
    connect(ActionImport, &QAction::changed, button,
            [this, button] { button->setText(ActionImport->text()); });
    return button;
}

void TfrmMain::ConnectScripts()
{
    connect(ActionImport, &QAction::toggled, this, &TfrmMain::ActionImportExecute);
    connect(cxGroupBoxImport, &TImportPanel::RunClicked, this, &TfrmMain::ButtonRunScriptsClick);
    connect(cxGroupBoxImport, &TImportPanel::StopClicked, FGroup, &TJobGroup::Cancel);
}

void TfrmMain::ActionImportExecute()
{
    const bool shown = ActionImport->isChecked();
    cxGroupBoxParams->setTitle(GetResString(resParamArea));
    // While shown, the panel fills what the parameter area leaves.
    auto* centre = static_cast<QVBoxLayout*>(cxGroupBoxImport->parentWidget()->layout());
    centre->setStretchFactor(cxGroupBoxParams, shown ? 0 : 1);
    centre->setStretchFactor(cxGroupBoxImport, shown ? 1 : 0);
    // Hiding the panel keeps its rows and what was typed into them.
    if (shown)
        cxGroupBoxImport->EnsureRows();
    cxGroupBoxImport->setVisible(shown);
}

void TfrmMain::ButtonRunScriptsClick()
{
    // Preparing drops what is left of an earlier run; a bad row then leaves the group empty.
    FGroup->Prepare();
    const std::optional<QVector<TCommands>> commands = cxGroupBoxImport->CommandsToRun();
    if (!commands)
        return;
    for (const TCommands& command : *commands)
        FGroup->AddStep([this, command](const TJobPool::TJob& done) { RunCommandJob(command, done); },
                        command.Delay);
    FGroup->Run();
}

void TfrmMain::RunCommandJob(const TCommands& ACommands, const std::function<void()>& done)
{
    // The row's delay counts from the end of the pause after its send.
    SendFreeText(CommandText(ACommands), done);
}
