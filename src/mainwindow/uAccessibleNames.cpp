/*
 * Looks widgets up by object name below a window and gives each match its accessible name, then
 * lets every script row name its own controls. The texts are fetched anew on each call, so a
 * change of language takes effect only when the window is passed in again.
 */
#include "uAccessibleNames.h"

#include "uCommandFrame.h"
#include "uMainRes.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

struct TAccessibleName
{
    // Refers to the resource instead of holding its text, so the language is chosen when the name
    // is applied.
    const TResString& name;
    const char* control;
};

const TAccessibleName Names[] = {
    {resNameLog, "cxRichEditLog"},
    {resNameSendText, "cxRichEditSend"},
    {resCptcxGroupBoxDevs, "cxListViewDevs"},
    {resCptFindDevice, "cxTextEditPos"},
    {resNameFindNext, "cxButtonFindNext"},
    // One caption stands beside the three drop-downs of the serial frame.
    {resCptUartParity, "cbbParity"},
    {resCptUartByteSize, "cbbData"},
    {resCptUartStopBits, "cbbStop"},
    {resCptImportFile, "cxComboBoxImport"},
    {resCptdxBarLargeButtonLang, "dxBarPopupMenuLang"},
    // Qt's own button for the tool bar buttons a narrow bar has no room for.
    {resNameMoreButtons, "qt_toolbar_ext_button"},
};

} // namespace

void SetAccessibleName(QWidget* AControl, const QString& AName)
{
    AControl->setAccessibleName(AName);
    // A combo box has an inner line edit only while it is editable.
    if (auto* combo = qobject_cast<QComboBox*>(AControl); combo && combo->lineEdit())
        combo->lineEdit()->setAccessibleName(AName);
}

void ApplyAccessibleNames(QWidget* AWindow)
{
    for (const TAccessibleName& entry : Names) {
        const QString text = GetResString(entry.name);
        for (QWidget* control : AWindow->findChildren<QWidget*>(QLatin1String(entry.control)))
            SetAccessibleName(control, text);
    }
    for (TCommandFrame* row : AWindow->findChildren<TCommandFrame*>())
        row->NameControls();
}
