// tarvo-stm32sim: plays a module held in its boot loader for the serial firmware upgrade: the chip
// side of the USART boot-loader protocol on a pseudo-terminal, with the flash kept in a file. Prints
// "PTY <path>" first and "RUN <address> IN <bytes> OUT <bytes>" when the new firmware is started.
#include "BootSimCommandLine.h"
#include "Stm32BootLoader.h"

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    TBootSimCommandLine commandLine(
        QStringLiteral("Plays an STM32L0 (device ID 0x417, 64 KiB of flash) held in its boot loader."));
    const QCommandLineOption productIdOption("product-id", "Answer Get ID with HEX (default 417).", "HEX",
                                             "417");
    commandLine.Process(app, {productIdOption});

    TPacedPtyTarget::TrLine line;
    const bool lineOk = commandLine.ReadLine(&line);
    TrStm32Chip chip;
    bool productIdOk = false;
    chip.productId = commandLine.Parser().value(productIdOption).toUShort(&productIdOk, 16);
    if (!lineOk || !productIdOk) {
        std::fputs("tarvo-stm32sim: --flash FILE is required, --baud takes a positive number and "
                   "--product-id a hexadecimal one (see --help)\n",
                   stderr);
        return 2;
    }

    TPacedPtyTarget target(line, {chip.flashSize, chip.erasedByte}, [chip](const QByteArray& AFlash) {
        return std::make_unique<TStm32BootLoader>(chip, AFlash);
    });
    return RunBootSim("tarvo-stm32sim", commandLine, target);
}
