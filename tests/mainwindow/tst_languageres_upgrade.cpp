// The upgrade dialog's texts, kept apart: its header and the main window's both declare
// resPlsWaitMoment, so they cannot share one translation unit.
#include "uDevRenovaRes.h"

#include <QList>

QList<TResString> UpgradeDialogResStrings()
{
    return {resCptFwForm,
            resCptcxLabelDevMac,
            resCptcxLabelDevIp,
            resCptcxLabelLoIp,
            resCptcxLabelFile,
            resCptcxCheckBoxNoChkMac,
            resCptcxButtonStartUp,
            resRenova1EnterState,
            resRenova2VerifyInfo,
            resRenova3TransferFile,
            resOutTime,
            resPlsWaitMoment,
            resPlsWait,
            resMacNotMatch,
            resFwTagNotMatch,
            resSpecifyCorrectFile};
}
