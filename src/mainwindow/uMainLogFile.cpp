// The main log as a file: the Save Log button (Ctrl+S) and the log box's context menu write what
// the log shows, each head line with its time, to a text file the user names, so emptying the log
// loses nothing the technician wanted to keep.
#include "uLogBox.h"
#include "uLogFileText.h"
#include "uMain.h"
#include "uMainRes.h"
#include "uRichEditCtrl.h"
#include "uToolIcons.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QSaveFile>
#include <QToolBar>

namespace {

bool WriteTextFile(const QString& AsFileName, const QString& AsText, QString* AError)
{
    QSaveFile file(AsFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(AsText.toUtf8()) < 0 ||
        !file.commit()) {
        *AError = file.errorString();
        return false;
    }
    return true;
}

} // namespace

void TfrmMain::BuildSaveLog()
{
    ActionSaveLog = new QAction(ToolIcon(TToolIcon::Export), QString(), this);
    ActionSaveLog->setObjectName(QStringLiteral("ActionSaveLog"));
    ActionSaveLog->setShortcut(QKeySequence::Save);
    MainToolBar->addAction(ActionSaveLog);
    MainToolBar->widgetForAction(ActionSaveLog)->setObjectName(QStringLiteral("dxBarLargeButtonSaveLog"));
    connect(ActionSaveLog, &QAction::triggered, this, &TfrmMain::ActionSaveLogExecute);

    cxRichEditLog->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxRichEditLog, &QWidget::customContextMenuRequested, this, [this](const QPoint& AAt) {
        QMenu* menu = cxRichEditLog->createStandardContextMenu(AAt);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addSeparator();
        menu->addAction(ActionSaveLog);
        menu->popup(cxRichEditLog->viewport()->mapToGlobal(AAt));
    });
    TranslateSaveLogButton();
}

void TfrmMain::TranslateSaveLogButton()
{
    ActionSaveLog->setText(GetResString(resCptSaveLog));
}

void TfrmMain::ActionSaveLogExecute()
{
    const QDateTime now = QDateTime::currentDateTime();
    QFileDialog dialog(this, GetResString(resCptSaveLog), QString(), GetResString(resLogFilter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.selectFile(LogFileName(now));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString fileName = dialog.selectedFiles().constFirst();
    // Lines logged a moment ago may still wait for the box.
    cxRichEditLog->sink()->Flush();
    const QString text = LogFileText(windowTitle(), now, cxRichEditLog->toPlainText());
    QString error;
    if (!WriteTextFile(fileName, text, &error)) {
        FMainLog->AddWarn(GetResString(resLogNotSaved).arg(QDir::toNativeSeparators(fileName), error));
        return;
    }
    FMainLog->AddHint(GetResString(resLogSaved).arg(QDir::toNativeSeparators(fileName)));
}
