/*
 * Answers the information switches first; otherwise it creates the settings before the window is
 * built and frees them after the window is gone.
 */
#include "uAppStyle.h"
#include "uInfoSwitches.h"
#include "uMain.h"
#include "uPropertyStore.h"
#include "uQuitRequests.h"
#include "uSettings.h"
#include "uSoftCfg.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    if (const auto exitCode = AnswerInfoSwitches(argc, argv))
        return *exitCode;
    QApplication app(argc, argv);
    ApplyAppStyle(app);
    CreateSettings();

    int exitCode = 0;
    {
        // Declared before the window so that it is destroyed after it; the block ends both before
        // FreeSettings runs.
        const TPropertyStore softCfg(GetSoftCfgIniName(), SoftCfgControls());
        TfrmMain window(softCfg);
        OnQuitRequests(&window, [&window](int) { window.close(); });
        // A desktop log-out ends the program the way the user's own close does.
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &window, &QWidget::close);
        window.show();
        exitCode = app.exec();
    }

    FreeSettings();
    return exitCode;
}
