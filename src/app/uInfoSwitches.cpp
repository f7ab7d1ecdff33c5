/*
 * Scans the arguments for a switch that only prints, and returns 0 for the first one found or an
 * empty value, on which main goes on to open the window.
 */
#include "uInfoSwitches.h"

#include "uFileVersion.h"

#include <cstdio>
#include <cstring>

namespace {

const char* const Help =
    "Usage: velmar-tarvo-p [--help | --version]\n"
    "Configures Tarvo LoRa radio modules over a serial port or the local network, and upgrades their\n"
    "firmware.\n"
    "\n"
    "The window takes no other options. Its settings (Cfg.ini, Language.ini, SoftCfg.ini) lie beside\n"
    "the program when that folder is writable, otherwise in $XDG_CONFIG_HOME/velmar-tarvo-p\n"
    "(~/.config/velmar-tarvo-p).\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help\n"
    "  --version      show the version\n"
    "\n"
    "The command-line tool tarvo configures modules from scripts; see tarvo --help.\n";

} // namespace

std::optional<int> AnswerInfoSwitches(int argc, char* argv[])
{
    // Starts behind the program name. The first match in argument order decides: "--version
    // --help" prints just the version, and unknown arguments are passed over.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(Help, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Velmar_Tarvo_P %s\n", qPrintable(GetBuildVersionText()));
            return 0;
        }
    }
    return std::nullopt;
}
