#include "uTranslationTargets.h"

#include "uLocalizer.h"
#include "uMainCaptionRes.h"
#include "uMainRes.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QTreeWidget>

namespace {

enum class TTargetKind
{
    Text,   // caption of an action, text of a button, label or box
    Hint,   // the control's hint
    Column, // a column caption of a list
};

struct TTranslationTarget
{
    const TResString* text;
    const char* control;
    TTargetKind kind = TTargetKind::Text;
    // Read only for TTargetKind::Column, and counted from 0.
    int column = 0;
};

// In the order the texts are set.
constexpr TTranslationTarget Targets[] = {
    {&resCptActionUseUdp, "ActionUseUdp"},
    {&resCptActionUseUart, "ActionUseUart"},
    {&resCptActionSearch, "ActionSearch"},
    {&resCptActionUartOpen, "ActionUartOpen"},
    {&resCptActionUartClose, "ActionUartClose"},
    {&resCptActionUartQuery, "ActionUartQuery"},
    {&resCptActionEnCfg, "ActionEnCfg"},
    {&resCptActionEntm, "ActionEntm"},
    {&resCptActionImport, "ActionImport"},
    {&resCptActionExport, "ActionExport"},
    {&resCptActionSaveFile, "ActionSaveFile"},
    {&resCptActionLoadFile, "ActionLoadFile"},
    {&resCptActionRenova, "ActionRenova"},
    {&resCptActionSend, "ActionSend"},
    // The language button shows its action's caption.
    {&resCptdxBarLargeButtonLang, "ActionLang"},
    {&resCptClearLvDevs, "cxButtonClearLvDevs"},
    {&resCptcxGroupBoxDevs, "cxGroupBoxDevs"},
    {&resHintLvDevs, "cxListViewDevs", TTargetKind::Hint},
    {&resCptLvDevSel, "cxListViewDevs", TTargetKind::Column, 0},
    {&resCptLvDevIP, "cxListViewDevs", TTargetKind::Column, 1},
    {&resCptLvDevName, "cxListViewDevs", TTargetKind::Column, 2},
    {&resCptLvDevMAC, "cxListViewDevs", TTargetKind::Column, 3},
    {&resCptLvDevVer, "cxListViewDevs", TTargetKind::Column, 4},
    {&resCptSelectAll, "cxButton8"},
    {&resCptSelectInvert, "cxButton4"},
    {&resCptAutoSingle, "cxCheckBoxAutoSingle"},
    {&resParamArea, "cxGroupBoxParams"},
    {&resCptClear, "cxButton10"},
    {&resCptbtnSet, "btnSet"},
    {&resCptcxBtnClearAll, "cxButtonClearall"},
    {&resCptcxBtnSaveas, "cxButtonSaveas"},
    {&resCptcxBtnRun, "cxButtonRun"},
    {&resCptcxBtnStop, "cxButtonStop"},
    {&resCptImportFile, "cxLabel2"},
    {&resCptcxGBoxImport, "cxGroupBoxImport"},
    {&resCptcxtxtWMODE, "cxlblwkmode"},
    {&resCptcxcheckFP, "rbFP"},
    {&resCptcxcheckTrans, "rbTRANS"},
    {&resCptcxtxtMSMODE, "cxlblmasterslave"},
    {&resCptcxtxtMSMachine, "cxlblMasOrSlave"},
    {&resCptcxcheckMaster, "rbMaster"},
    {&resCptcxcheckSlave, "rbSlave"},
    {&resCptcxtxtRepeatNo, "cxlblNo"},
    {&resCptcxtxtRepeatInterval, "cxlblRepeatInternal"},
    {&resCptcxtxtPowermode, "cxlblPowerMode"},
    {&resCptcxtxtWakeupinterval, "cxlblWarnInternal"},
    {&resCptcxtxtBaud, "cxlblBaud"},
    {&resCptcxtxtPDS, "cxlblPortParam"},
    {&resCptcxtxtFlow, "cxlblFlowControl"},
    {&resCptcxtxtSpeedClass, "cxlblspeedclass"},
    {&resCptcxtxtChannel, "cxlblChannel"},
    {&resCptcxtxtFec, "cxlblFEC"},
    {&resCptcxtxtPwr, "cxlblTransmitPower"},
    {&resCptcxtxtDestination, "cxlblAddr"},
    {&resCptcxtxtDEW, "cxlblDataEWord"},
    {&resCptcxgroupBase, "cxGroupBoxBase"},
    {&resCptcxBtnVer, "ButtonVer"},
    {&resCptcxBtnID, "ButtonID"},
    {&resCptcxBtnRestart, "ButtonRestart"},
    {&resCptcxBtnRecover, "ButtonRecover"},
};
// Stops the build when a row is added or lost, so this number must change together with the table.
static_assert(std::size(Targets) == 60);

// Texts this program shows beyond those, so that no control keeps its first language.
constexpr TTranslationTarget AddedTargets[] = {
    {&resCptActionSetCare, "ActionSetCare"},
    {&resCptActionParamsIE, "ActionParamsIE"},
    {&resCptActionSoftCfg, "ActionSoftCfg"},
    {&resHintbtnSet, "btnSet", TTargetKind::Hint},
};

// These classes share no common text setter, so the type found at run time picks the call. A
// control of another type is left as it is without any message; a Text row naming a line edit, for
// example, would do nothing.
void SetText(QObject* AControl, const QString& AText)
{
    if (auto* action = qobject_cast<QAction*>(AControl))
        action->setText(AText);
    else if (auto* box = qobject_cast<QGroupBox*>(AControl))
        box->setTitle(AText);
    else if (auto* button = qobject_cast<QAbstractButton*>(AControl))
        button->setText(AText);
    else if (auto* label = qobject_cast<QLabel*>(AControl))
        label->setText(AText);
}

void SetTarget(QObject* AControl, const TTranslationTarget& ATarget, const QString& AText)
{
    switch (ATarget.kind) {
    case TTargetKind::Text:
        SetText(AControl, AText);
        break;
    case TTargetKind::Hint:
        // A QAction is no QWidget, so a Hint row that names an action has no effect.
        if (auto* widget = qobject_cast<QWidget*>(AControl))
            widget->setToolTip(AText);
        break;
    case TTargetKind::Column:
        if (auto* list = qobject_cast<QTreeWidget*>(AControl))
            list->headerItem()->setText(ATarget.column, AText);
        break;
    }
}

void ApplyTargets(QWidget* AWindow, const TLocalizer& ALocalizer, const TTranslationTarget* AFirst,
                  const TTranslationTarget* ALast)
{
    for (const TTranslationTarget* target = AFirst; target != ALast; ++target) {
        const QString name = QLatin1String(target->control);
        QObject* control = AWindow->objectName() == name ? AWindow : AWindow->findChild<QObject*>(name);
        if (control)
            SetTarget(control, *target, ALocalizer.Text(*target->text));
    }
}

} // namespace

void ApplyTranslationTargets(QWidget* AWindow, const TLocalizer& ALocalizer)
{
    ApplyTargets(AWindow, ALocalizer, std::begin(Targets), std::end(Targets));
    // A control named in both tables gets both rows: btnSet takes its caption from the first and
    // its hint from this one.
    ApplyTargets(AWindow, ALocalizer, std::begin(AddedTargets), std::end(AddedTargets));
}
