// Serial firmware upgrade of the STM8 models on Linux: a 32 KiB image flashed at 115200 baud by the
// flash loader, which speaks the STM8 boot loader itself, into the simulated STM8L boot loader,
// which lets bytes cross its line at the line's pace (11 bits a byte both ways, as 8E1 sends them)
// and takes the chip's programming times before its ACKs. One module through tarvo flash --port,
// timed from start to end, against two floors: the wire's, every byte that crossed the line both
// ways at 11 bits; and the wire's plus the chip's programming time, which the half-duplex dialogue
// cannot overlap with the line. Then a rack of modules through tarvo flash --ports, all at once,
// against the one module.
//
//   bench_stm8flash [runs=3] [rack=8]
#include "BenchFigure.h"
#include "BootLoaderSimulator.h"
#include "IntelHexText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int ImageSize = 32 * 1024;
constexpr double Baud = 115200;
constexpr int BitsPerByte = 11;
// The simulated chip's programming time for the whole flash: each 128-byte block erased (3 ms)
// and then written on erased flash (3 ms).
constexpr double ChipSeconds = ImageSize / 128 * (3 + 3) / 1000.0;

struct TrRun
{
    double seconds = 0;
    qint64 wireBytes = 0; // of the first module
};

// AiModules fresh modules flashed by one tarvo flash; nothing when one did not end with the image
// in place and started.
std::optional<TrRun> Flash(const QString& AsFolder, const QByteArray& AImage, int AiModules)
{
    std::vector<std::unique_ptr<BootLoaderSimulator>> modules;
    QStringList ports;
    for (int i = 0; i < AiModules; ++i) {
        modules.push_back(std::make_unique<BootLoaderSimulator>(QStringLiteral("tarvo-stm8sim")));
        if (!modules.back()->Start(AsFolder + QStringLiteral("/flash%1.bin").arg(i)))
            return std::nullopt;
        ports << modules.back()->PortPath();
    }
    const QString hexFile = AsFolder + "/image.hex";
    QFile hex(hexFile);
    if (!hex.open(QIODevice::WriteOnly) || hex.write(IntelHexText(Stm8Chip::FlashStart, AImage)) < 0)
        return std::nullopt;
    hex.close();

    QProcess tarvo;
    tarvo.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", AsFolder);
    tarvo.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    tarvo.start(QStringLiteral(TARVO_BIN_DIR "/tarvo"),
                {"flash", AiModules == 1 ? "--port" : "--ports", ports.join(','), "--model", "Mirra",
                 "--file", hexFile});
    if (!tarvo.waitForFinished(600000) || tarvo.exitCode() != 0) {
        std::fputs(tarvo.readAll().constData(), stdout);
        return std::nullopt;
    }
    TrRun run;
    run.seconds = clock.nsecsElapsed() / 1e9;
    static const QRegularExpression counts(QStringLiteral("^RUN \\S+ IN (\\d+) OUT (\\d+)$"));
    for (int i = 0; i < AiModules; ++i) {
        const QRegularExpressionMatch match = counts.match(modules[i]->WaitForRun(2000));
        if (!match.hasMatch() || modules[i]->Flash() != AImage)
            return std::nullopt;
        if (i == 0)
            run.wireBytes = match.captured(1).toLongLong() + match.captured(2).toLongLong();
    }
    return run;
}

TrRun Median(std::vector<TrRun> ARuns)
{
    std::sort(ARuns.begin(), ARuns.end(),
              [](const TrRun& A, const TrRun& B) { return A.seconds < B.seconds; });
    return ARuns[ARuns.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int rack = argc > 2 ? std::max(2, std::atoi(argv[2])) : 8;
    QByteArray image(ImageSize, Qt::Uninitialized);
    for (char& byte : image)
        byte = char(QRandomGenerator::global()->bounded(256));

    std::printf("%4s %8s %10s %12s %11s %7s %12s %7s %10s %7s\n", "run", "modules", "seconds", "wire bytes",
                "wire s", "ratio", "wire+chip s", "ratio", "rack s", "ratio");
    std::vector<TrRun> ones;
    std::vector<TrRun> racks;
    for (int i = 1; i <= runs; ++i) {
        QTemporaryDir oneFolder;
        QTemporaryDir rackFolder;
        const std::optional<TrRun> one = Flash(oneFolder.path(), image, 1);
        const std::optional<TrRun> many = one ? Flash(rackFolder.path(), image, rack) : std::nullopt;
        if (!one || !many) {
            std::printf("run %d failed\n", i);
            PrintFigure(QStringLiteral("STM8 serial upgrade"), QStringLiteral("failed"), QString(), QString(),
                        QString());
            return 1;
        }
        const double wire = one->wireBytes * BitsPerByte / Baud;
        std::printf("%4d %8d %10.2f %12lld %11.2f %7.2f %12.2f %7.2f %10.2f %7.2f\n", i, rack, one->seconds,
                    one->wireBytes, wire, one->seconds / wire, wire + ChipSeconds,
                    one->seconds / (wire + ChipSeconds), many->seconds, many->seconds / one->seconds);
        ones.push_back(*one);
        racks.push_back(*many);
    }
    const TrRun one = Median(ones);
    const TrRun many = Median(racks);
    const double wire = one.wireBytes * BitsPerByte / Baud;
    const QString what =
        QStringLiteral("STM8 serial upgrade: 32 KiB at 115200 baud (median of %1)").arg(runs);
    PrintFigure(what, Fixed(one.seconds, 2) + QStringLiteral(" s"),
                Fixed(wire, 2) + QStringLiteral(" s (wire floor: %1 bytes at 8E1)").arg(one.wireBytes),
                Ratio(one.seconds / wire), QString());
    PrintFigure(what, Fixed(one.seconds, 2) + QStringLiteral(" s"),
                Fixed(wire + ChipSeconds, 2) +
                    QStringLiteral(" s (wire floor + %1 s chip programming)").arg(Fixed(ChipSeconds, 2)),
                Ratio(one.seconds / (wire + ChipSeconds)), QString());
    PrintFigure(QStringLiteral("STM8 serial upgrade: %1 ports at once (median of %2)").arg(rack).arg(runs),
                Fixed(many.seconds, 2) + QStringLiteral(" s"),
                Fixed(one.seconds, 2) + QStringLiteral(" s (one port)"), Ratio(many.seconds / one.seconds),
                QString());
    return 0;
}
