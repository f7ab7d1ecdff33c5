// Serial firmware upgrade on Linux: a 64 KiB image flashed at 115200 baud by the flash loader
// (stm32flash underneath) into the simulated boot loader, which lets bytes cross its line at the
// line's pace. Timed from the loader's start to its end, against the time the bytes that crossed
// the line need at 115200 baud: 10 bits a byte (11.52 kB/s), and 11 bits a byte as 8E1 really
// sends them (10.47 kB/s).
//
//   bench_flashloader [runs=3]
#include "BenchFigure.h"
#include "BootLoaderSimulator.h"
#include "IntelHexText.h"
#include "uFlashLoaderCommand.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int ImageSize = 64 * 1024;
constexpr double Baud = 115200;

struct TrRun
{
    double seconds = 0;
    qint64 wireBytes = 0;
};

// One upgrade into a fresh module; nothing when it did not end with the image in place.
std::optional<TrRun> Upgrade(const QString& AsFolder, const QByteArray& AImage)
{
    BootLoaderSimulator module;
    if (!module.Start(AsFolder + "/flash.bin"))
        return std::nullopt;
    const QString hexFile = AsFolder + "/image.hex";
    QFile hex(hexFile);
    if (!hex.open(QIODevice::WriteOnly) || hex.write(IntelHexText(Stm32Chip::FlashStart, AImage)) < 0)
        return std::nullopt;
    hex.close();

    QProcess loader;
    loader.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    loader.start(QStringLiteral(TARVO_BIN_DIR "/LoraRenova/STMFlashLoader"),
                 FlashLoaderArguments(module.PortPath(), "Tovi", hexFile, "08000000"));
    if (!loader.waitForFinished(300000) || loader.exitCode() != 0) {
        std::fputs(loader.readAll().constData(), stdout);
        return std::nullopt;
    }
    TrRun run;
    run.seconds = clock.nsecsElapsed() / 1e9;
    static const QRegularExpression counts(QStringLiteral("^RUN \\S+ IN (\\d+) OUT (\\d+)$"));
    const QRegularExpressionMatch match = counts.match(module.WaitForRun(2000));
    if (!match.hasMatch() || module.Flash() != AImage)
        return std::nullopt;
    run.wireBytes = match.captured(1).toLongLong() + match.captured(2).toLongLong();
    return run;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const QString what = QStringLiteral("serial upgrade: 64 KiB at 115200 baud (median of %1)").arg(runs);
    if (QStandardPaths::findExecutable("stm32flash").isEmpty()) {
        std::puts("stm32flash is not installed (Debian package stm32flash)");
        PrintFigure(what, QStringLiteral("skipped: no stm32flash"), QString(), QString(), QString());
        return 0;
    }

    QByteArray image(ImageSize, Qt::Uninitialized);
    for (char& byte : image)
        byte = char(QRandomGenerator::global()->bounded(256));
    std::printf("%4s %10s %12s %12s %8s %12s %8s\n", "run", "seconds", "wire bytes", "floor 10b s", "ratio",
                "floor 11b s", "ratio");
    std::vector<TrRun> results;
    for (int i = 1; i <= runs; ++i) {
        QTemporaryDir folder;
        const std::optional<TrRun> run = Upgrade(folder.path(), image);
        if (!run) {
            std::printf("run %d failed\n", i);
            PrintFigure(what, QStringLiteral("failed"), QString(), QString(), QString());
            return 1;
        }
        const double floor10 = run->wireBytes * 10 / Baud;
        const double floor11 = run->wireBytes * 11 / Baud;
        std::printf("%4d %10.2f %12lld %12.2f %8.2f %12.2f %8.2f\n", i, run->seconds, run->wireBytes, floor10,
                    run->seconds / floor10, floor11, run->seconds / floor11);
        results.push_back(*run);
    }
    std::sort(results.begin(), results.end(),
              [](const TrRun& A, const TrRun& B) { return A.seconds < B.seconds; });
    const TrRun& median = results[results.size() / 2];
    const double floor10 = median.wireBytes * 10 / Baud;
    const double floor11 = median.wireBytes * 11 / Baud;
    PrintFigure(what, Fixed(median.seconds, 2) + QStringLiteral(" s"),
                Fixed(floor10, 2) + QStringLiteral(" s (wire floor, 11.52 kB/s)"),
                Ratio(median.seconds / floor10), QString());
    PrintFigure(what, Fixed(median.seconds, 2) + QStringLiteral(" s"),
                Fixed(floor11, 2) + QStringLiteral(" s (wire floor at 8E1, 10.47 kB/s)"),
                Ratio(median.seconds / floor11), QString());
    return 0;
}
