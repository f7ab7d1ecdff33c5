// The main window's hidden debug mode: the switch typed into the find box or the send box, and the
// "UI debug" button that opens the UI inspector.
#include "uDebugSwitch.h"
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
    // the focus with a text other than the one it had when it took the focus.
    connect(qApp, &QApplication::focusChanged, this,
            [this, textOnEntry = QString()](QWidget* old, QWidget* now) mutable {
                if (now == cxRichEditSend)
                    textOnEntry = cxRichEditSend->toPlainText();
                else if (old == cxRichEditSend && cxRichEditSend->toPlainText() != textOnEntry)
                    DebugSwitchText(cxRichEditSend->toPlainText());
            });
    connect(ActionUiDebug, &QAction::triggered, this, &TfrmMain::ActionUiDebugExecute);
}

void TfrmMain::DebugSwitchText(const QString& text)
{
    const std::optional<bool> on = DebugSwitchWord(text);
    if (!on)
        return;
    gbDebug = *on;
    ActionUiDebug->setVisible(gbDebug);
    ShowGroupSeparators();
}

void TfrmMain::ActionUiDebugExecute()
{
    if (!FFrmView)
        FFrmView = std::make_unique<TfrmView>(this);
    FFrmView->show();
    FFrmView->raise();
    FFrmView->activateWindow();
}
