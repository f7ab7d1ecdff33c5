#include "BootSimCommandLine.h"

#include "QuitSignals.h"

#include <cstdio>

TBootSimCommandLine::TBootSimCommandLine(const QString& AsDescription)
    : FFlash("flash", "Keep the flash in FILE (made erased when missing).", "FILE")
    , FLink("link", "Also make a symbolic link at PATH to the line.", "PATH")
    , FBaud("baud", "Let bytes cross the line at N baud, 8E1 (default 115200).", "N", "115200")
    , FTrace("trace", "Describe each command on standard error.")
    , FLifeline(StdinLifelineOption())
{
    FParser.setApplicationDescription(AsDescription);
    FParser.addHelpOption();
}

void TBootSimCommandLine::Process(const QCoreApplication& AApp, const QList<QCommandLineOption>& AOwnOptions)
{
    FParser.addOptions(QList<QCommandLineOption>{FFlash, FLink, FBaud} + AOwnOptions +
                       QList<QCommandLineOption>{FTrace, FLifeline});
    FParser.process(AApp);
}

bool TBootSimCommandLine::ReadLine(TPacedPtyTarget::TrLine* ALine) const
{
    ALine->flashPath = FParser.value(FFlash);
    ALine->linkPath = FParser.value(FLink);
    bool baudOk = false;
    ALine->baud = FParser.value(FBaud).toInt(&baudOk);
    return !ALine->flashPath.isEmpty() && baudOk && ALine->baud > 0;
}

int RunBootSim(const char* AsProgram, const TBootSimCommandLine& ACommandLine, TPacedPtyTarget& ATarget)
{
    WatchQuitRequests(QCoreApplication::instance(), ACommandLine.HasStdinLifeline(),
                      [] { QCoreApplication::quit(); });
    if (ACommandLine.IsTracing()) {
        QObject::connect(&ATarget, &TPacedPtyTarget::Event, [AsProgram](const QString& AsLine) {
            std::fprintf(stderr, "%s: %s\n", AsProgram, qPrintable(AsLine));
        });
    }
    QObject::connect(&ATarget, &TPacedPtyTarget::Running, [&ATarget](quint32 AAddress) {
        std::printf("RUN 0x%08x IN %lld OUT %lld\n", AAddress, ATarget.BytesIn(), ATarget.BytesOut());
        std::fflush(stdout);
    });
    QString error;
    if (!ATarget.Start(&error)) {
        std::fprintf(stderr, "%s: %s\n", AsProgram, qPrintable(error));
        return 1;
    }
    std::printf("PTY %s\n", qPrintable(ATarget.SlavePath()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}
