// The window's provisioning records: the History button, and the recorder fed from the outcomes of
// the one-key set and the parameter query.
#include "uDevice.h"
#include "uHistoryRes.h"
#include "uHistoryView.h"
#include "uMain.h"
#include "uPortComboBox.h"
#include "uRecordWriter.h"
#include "uRichEditCtrl.h"
#include "uSettings.h"
#include "uToolIcons.h"
#include "uWindowRecorder.h"

#include <QToolBar>

void TfrmMain::BuildHistory()
{
    std::optional<TRecordsTarget> server;
    if (!IniRecords->Server.trimmed().isEmpty()) {
        QString why;
        server = ParseRecordsUrl(IniRecords->Server, &why);
        if (!server)
            FMainLog->AddWarn(QStringLiteral("Cfg.ini [Records] Server: ") + why);
    }
    auto writer = std::make_unique<TRecordWriter>(LocalRecordsTarget(), server);
    // Problems come from the writer's thread; the log takes lines from any thread.
    connect(writer.get(), &TRecordWriter::Problem, this,
            [this](const QString& AsText) { FMainLog->AddWarn(QStringLiteral("Records: ") + AsText); });
    FRecorder = std::make_unique<TWindowRecorder>(std::move(writer), [this](const TDevice& ADevice) {
        return ADevice.DsIp().isEmpty() ? dxBarComboCommName->currentText() : ADevice.DsIp();
    });

    ActionHistory = new QAction(ToolIcon(TToolIcon::ImportExport), QString(), this);
    ActionHistory->setObjectName(QStringLiteral("ActionHistory"));
    MainToolBar->addAction(ActionHistory);
    MainToolBar->widgetForAction(ActionHistory)->setObjectName(QStringLiteral("dxBarLargeButtonHistory"));
    connect(ActionHistory, &QAction::triggered, this, &TfrmMain::ActionHistoryExecute);
    TranslateHistoryButton();
}

void TfrmMain::TranslateHistoryButton()
{
    ActionHistory->setText(GetResString(resCptHistory));
}

void TfrmMain::ActionHistoryExecute()
{
    auto* view = new THistoryView(this);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->Refresh();
    view->show();
}
