// STMFlashLoader for Linux: the serial flash loader the firmware-upgrade window runs, speaking to the
// module's boot loader (through stm32flash for STM32 devices). See FlashLoader.h for what one run does.
#include "FlashLoader.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Each line goes out at once: the window reads the lines while the loader runs.
    return RunFlashLoader(app.arguments().mid(1), [](const QString& AsLine) {
        std::printf("%s\n", AsLine.toLocal8Bit().constData());
        std::fflush(stdout);
    });
}
