/*
 * Looks for a runtime library by its file name and, when none is found, offers the user the
 * installer.
 */
#include "uLoaderRuntime.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

bool EnsureLoaderRuntime(QWidget* AParent, const QString& AsAppPath)
{
    const char* libraries[] = {"C:/Windows/System32/mfc120.dll", "C:/Windows/SysWOW64/mfc120.dll",
                               "C:/Windows/System32/mfc140.dll", "C:/Windows/SysWOW64/mfc140.dll"};
    // One hit is enough: if only SysWOW64/mfc140.dll exists, the fourth check still gives true.
    for (const char* library : libraries)
        if (QFileInfo::exists(QString::fromLatin1(library)))
            return true;

    const QString question = QString::fromUtf8(
        "本机缺少升级程序所需的运行库，是否进行安装？ The machine lacks the runtime library required for the "
        "upgrade program. Is it installed?");
    // The installer is opened but not waited for, so this attempt ends here even after a Yes.
    if (QMessageBox::question(AParent, QString::fromUtf8("信息提示"), question,
                              QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        QDesktopServices::openUrl(
            QUrl::fromLocalFile(AsAppPath + QStringLiteral("MSVBCRT_AIO_2018.07.30_X86+X64.exe")));
    return false;
}
