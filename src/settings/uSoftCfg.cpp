#include "uSoftCfg.h"

const TStoredControls& SoftCfgControls()
{
    static const TStoredControls controls = {
        {QStringLiteral("cbbBaud"), {QStringLiteral("ItemIndex")}},
        {QStringLiteral("cbbData"), {QStringLiteral("ItemIndex")}},
        {QStringLiteral("cbbFlowControl"), {QStringLiteral("ItemIndex")}},
        {QStringLiteral("cbbParity"), {QStringLiteral("ItemIndex")}},
        {QStringLiteral("cbbSPD"), {QStringLiteral("ItemIndex")}},
        {QStringLiteral("cbbStop"), {QStringLiteral("ItemIndex")}},
        {QStringLiteral("cxtxtdtCH"), {QStringLiteral("Text")}},
        {QStringLiteral("cxtxtdtRSNUM"), {QStringLiteral("Enabled"), QStringLiteral("Text")}},
        {QStringLiteral("cxtxtdtSLOT"),
         {QStringLiteral("Enabled"), QStringLiteral("Text"), QStringLiteral("TextHint")}},
        {QStringLiteral("cxtxtdtWTM"), {QStringLiteral("Enabled"), QStringLiteral("Text")}},
        {QStringLiteral("dxBarComboBaud"), {QStringLiteral("Text")}},
        {QStringLiteral("dxBarComboByteSize"), {QStringLiteral("Text")}},
        {QStringLiteral("dxBarComboCommName"), {QStringLiteral("Text")}},
        {QStringLiteral("dxBarComboFC"), {QStringLiteral("Text")}},
        {QStringLiteral("dxBarComboLoIp"), {QStringLiteral("Text")}},
        {QStringLiteral("dxBarComboParity"), {QStringLiteral("Text")}},
        {QStringLiteral("dxBarComboStopBits"), {QStringLiteral("Text")}},
        {QStringLiteral("frmMain"), {QStringLiteral("Placement")}},
        {QStringLiteral("mainSplitter"), {QStringLiteral("Text")}},
        {QStringLiteral("rbFP"), {QStringLiteral("Checked")}},
        {QStringLiteral("rbMaster"), {QStringLiteral("Checked"), QStringLiteral("Enabled")}},
        {QStringLiteral("rbModeOff"), {QStringLiteral("Checked"), QStringLiteral("Enabled")}},
        {QStringLiteral("rbModeOn"), {QStringLiteral("Checked"), QStringLiteral("Enabled")}},
        {QStringLiteral("rbRun"), {QStringLiteral("Checked")}},
        {QStringLiteral("rbSlave"), {QStringLiteral("Checked"), QStringLiteral("Enabled")}},
        {QStringLiteral("rbTRANS"), {QStringLiteral("Checked")}},
        {QStringLiteral("rbWu"), {QStringLiteral("Checked")}},
    };
    return controls;
}
