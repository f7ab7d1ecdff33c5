// The main window's hidden debug mode: the switch typed into the find box or the send box, and the
// "UI debug" button that opens the UI inspector.
#include "uDeviceListBox.h"
#include "uFrmView.h"
#include "uMain.h"
#include "uSwitches.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>

void TfrmMain::ConnectDebugSwitch()
{
    connect(cxGroupBoxDevs, &TDeviceListBox::FindTextEdited, this, &TfrmMain::DebugSwitchText);
    // The send box has no edit-completed signal of its own: its edit is complete when it loses
    // the focus.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget*) {
        if (old == cxRichEditSend)
            DebugSwitchText(cxRichEditSend->toPlainText());
    });
    connect(ActionUiDebug, &QAction::triggered, this, &TfrmMain::ActionUiDebugExecute);
}

void TfrmMain::DebugSwitchText(const QString& text)
{
    if (text == QLatin1String("debug=on"))
        gbDebug = true;
    else if (text == QLatin1String("debug=off"))
        gbDebug = false;
    else
        return;
    ActionUiDebug->setVisible(gbDebug);
    ShowGroupSeparators();
}

void TfrmMain::ActionUiDebugExecute()
{
    if (!frmView)
        frmView = std::make_unique<TfrmView>(this);
    frmView->show();
    frmView->raise();
    frmView->activateWindow();
}
