// Parameter profiles in the window: what the parameter panel shows saved as a profile, and a
// profile's values shown in the panel, in the same file format the command-line tool provisions
// modules from.
#include "uLoraPanel.h"
#include "uMain.h"
#include "uMainRes.h"
#include "uPanelProfile.h"
#include "uRichEditCtrl.h"

#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

QPushButton* TfrmMain::BuildProfileButton(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("cxButtonProfile"));
    auto* menu = new QMenu(button);
    menu->addAction(QString(), this, &TfrmMain::ActionProfileImportExecute)
        ->setObjectName(QStringLiteral("ActionProfileImport"));
    menu->addAction(QString(), this, &TfrmMain::ActionProfileExportExecute)
        ->setObjectName(QStringLiteral("ActionProfileExport"));
    button->setMenu(menu);
    return button;
}

// Must run after BuildProfileButton, since the looked-up button and actions are used directly.
void TfrmMain::TranslateProfileButton()
{
    auto* button = findChild<QPushButton*>(QStringLiteral("cxButtonProfile"));
    button->setText(GetResString(resCptProfile));
    findChild<QAction*>(QStringLiteral("ActionProfileImport"))->setText(GetResString(resCptProfileImport));
    findChild<QAction*>(QStringLiteral("ActionProfileExport"))->setText(GetResString(resCptProfileExport));
}

void TfrmMain::ActionProfileImportExecute()
{
    const QString fileName = QFileDialog::getOpenFileName(this, GetResString(resCptProfileImport), QString(),
                                                          GetResString(resProfileFilter));
    if (fileName.isEmpty())
        return;
    TParamValues shown;
    const QStringList problems = ProfileForPanel(fileName, shown);
    if (!problems.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), fileName + QStringLiteral("\n\n") + ProblemList(problems));
        return;
    }
    LoraPanel->ApplyProfile(shown);
    FMainLog->AddHint(GetResString(resProfileImported).arg(fileName));
}

void TfrmMain::ActionProfileExportExecute()
{
    const TParamValues values = LoraPanel->ProfileValues();
    const QStringList problems = ProfileSaveProblems(values);
    if (!problems.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), ProblemList(problems));
        return;
    }
    QFileDialog dialog(this, GetResString(resCptProfileExport), QString(), GetResString(resProfileFilter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("profile"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString fileName = dialog.selectedFiles().constFirst();
    QString error;
    if (!SaveParamProfile(fileName, values, &error)) {
        QMessageBox::warning(this, windowTitle(), error);
        return;
    }
    FMainLog->AddHint(GetResString(resProfileExported).arg(fileName));
}
