// The Linux flash loader speaking the STM8 boot loader itself, run for real with the window's
// command line against the simulated STM8L boot loader, well-behaved and misbehaving.
#include "BootLoaderSimulator.h"
#include "FlashLoaderRun.h"
#include "IntelHexText.h"
#include "PtyFarEnd.h"
#include "uFlashLoaderCommand.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

namespace {

const QString Mirra = QStringLiteral("Mirra");
const QString RunFromFlash = QStringLiteral("8000");
// The image lies in the second 1 KiB sector, from 0x8410, and ends in the middle of its fifth
// 128-byte block: 0x8410-0x847f, 0x8480-0x84ff, ... 0x8600-0x8667.
constexpr quint32 ImageStart = 0x8410;
constexpr int ImageSize = 600;
constexpr int SectorStart = 0x400;
constexpr int SectorEnd = 0x800;
constexpr int NotWritten = -1;

// The same bytes every run: a chip that restarts in the middle of a frame takes any 0x7F that
// follows for its sync byte, so where the restart falls decides how the run goes on.
QByteArray ImageBytes(int AiCount)
{
    QRandomGenerator random(2027);
    QByteArray bytes(AiCount, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

} // namespace

class TestStm8FlashLoader : public QObject
{
    Q_OBJECT

    QString folder;
    const QByteArray oldFirmware = QByteArray(Stm8Chip::FlashSize, char(0x5A));
    const QByteArray image = ImageBytes(ImageSize);
    QString hexFile;
    std::unique_ptr<BootLoaderSimulator> simulator;

    QString File(const QString& AsName, const QByteArray& AContent)
    {
        const QString path = folder + AsName;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(AContent);
        return path;
    }

    bool StartSimulator(const QStringList& AArguments = {})
    {
        simulator = std::make_unique<BootLoaderSimulator>(QStringLiteral("tarvo-stm8sim"));
        return simulator->Start(folder + "flash.bin", oldFirmware, AArguments);
    }

    // The flash after a run that erased the image's sector and wrote AiWritten bytes of the image;
    // the old firmware when nothing was erased.
    QByteArray FlashAfter(int AiWritten) const
    {
        if (AiWritten == NotWritten)
            return oldFirmware;
        QByteArray flash = oldFirmware;
        flash.replace(SectorStart, SectorEnd - SectorStart, QByteArray(SectorEnd - SectorStart, '\0'));
        flash.replace(int(ImageStart - Stm8Chip::FlashStart), AiWritten, image.left(AiWritten));
        return flash;
    }

private slots:
    void init()
    {
        static int counter = 0;
        folder = QDir::current().absoluteFilePath(QStringLiteral("run%1/").arg(++counter));
        QVERIFY(QDir().mkpath(folder));
        hexFile = File("app.hex", IntelHexText(ImageStart, image));
    }

    void cleanup() { simulator.reset(); }

    // The image's sector is erased, every block written and read back, and the firmware started.
    void flashesVerifiesAndStarts()
    {
        QVERIFY(StartSimulator());
        const LoaderRun run =
            RunFlashLoader(FlashLoaderArguments(simulator->PortPath(), Mirra, hexFile, RunFromFlash));
        QVERIFY2(run.exitCode == 0, qPrintable(run.lines.join('\n')));
        QCOMPARE(run.Last(), QStringLiteral("Your code is running... from 0x00008000"));
        QVERIFY(run.lines.contains("Erasing 1 sectors of 1 KiB at 0x00008400-0x000087ff"));
        QVERIFY(run.lines.contains("Written and verified 600 of 600 bytes (100%)"));
        QVERIFY(simulator->WaitForRun(1000).startsWith("RUN 0x00008000 "));
        QCOMPARE(simulator->Flash(), FlashAfter(ImageSize));
    }

    // Each misbehaviour ends in a line of its own; one the loader gets over ends in success, and
    // one it cannot says what the flash holds, which the flash then shows.
    void misbehavingBootLoader_data()
    {
        QTest::addColumn<QStringList>("simulatorArguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("step"); // a line on the way; empty: none looked for
        QTest::addColumn<QString>("last");
        QTest::addColumn<int>("written");
        const QString success = QStringLiteral("Your code is running... from 0x00008000");
        const QString firstBlockOnly =
            QStringLiteral("the old firmware is erased at 0x00008400-0x000087ff, of the new one "
                           "(0x00008410-0x00008667) only 0x00008410-0x0000847f is written and verified");
        QTest::newRow("block refused once")
            << QStringList{"--nack-write", "2"} << 0
            << "Write Memory: the boot loader refused the frame (NACK), sending it again (try 2 of 3)"
            << success << ImageSize;
        QTest::newRow("block refused every time")
            << QStringList{"--nack-write", "2:0"} << 1 << QString()
            << "Writing failed at 0x00008480: some pages may be write protected (the boot loader refused the "
               "block 3 times); " +
                   firstBlockOnly + ": the module has no working firmware until it is flashed again"
            << 0x70;
        // Byte 200 to the chip is a data byte of the second block's frame.
        QTest::newRow("byte lost on its way to the chip")
            << QStringList{"--drop-byte", "200"} << 0
            << "Write Memory: back in step, sending it again (try 2 of 3)" << success << ImageSize;
        // Byte 19 from the chip is the ACK of the first block.
        QTest::newRow("answer lost on its way back") << QStringList{"--drop-reply-byte", "19"} << 0
                                                     << "Write Memory: a byte was lost (no complete answer "
                                                        "within 3000 ms); bringing the boot loader back "
                                                        "in step"
                                                     << success << ImageSize;
        QTest::newRow("read-out protected") << QStringList{"--read-protected"} << 1 << QString()
                                            << "Reading refused: The flash may be read protected (the boot "
                                               "loader refuses Read Memory); nothing "
                                               "was erased or written: the old firmware is intact"
                                            << NotWritten;
        // The chip restarts right after it took the second block's frame, before it answered it.
        QTest::newRow("restart in the middle") << QStringList{"--reset-after", "284"} << 0
                                               << "Write Memory: the module restarted and answers its boot "
                                                  "loader's sync again, sending it again "
                                                  "(try 2 of 3)"
                                               << success << ImageSize;
        QTest::newRow("chip falls silent")
            << QStringList{"--mute-after", "200"} << 1 << QString()
            << "No response from the target on PORT: the boot loader stopped answering during the block at "
               "0x00008480; " +
                   firstBlockOnly + ": the module has no working firmware until it is flashed again"
            << 0x70;
        QTest::newRow("an STM32 boot loader answers")
            << QStringList{"--answer-as-stm32"} << 1 << QString()
            << "Unrecognized device...: an STM32 boot loader answers (protocol 3.1, with Get ID), not the "
               "STM8 "
               "boot loader of STM8L_32K; nothing was erased or written"
            << NotWritten;
        QTest::newRow("single-wire line in reply mode")
            << QStringList{"--reply-mode"} << 0
            << "The boot loader echoes every byte: it is on a single-wire line, in reply mode; every byte it "
               "sends is echoed back"
            << success << ImageSize;
    }
    void misbehavingBootLoader()
    {
        QFETCH(QStringList, simulatorArguments);
        QFETCH(int, exitCode);
        QFETCH(QString, step);
        QFETCH(QString, last);
        QFETCH(int, written);
        QVERIFY(StartSimulator(simulatorArguments));
        const LoaderRun run =
            RunFlashLoader(FlashLoaderArguments(simulator->PortPath(), Mirra, hexFile, RunFromFlash));
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.lines.join('\n')));
        QCOMPARE(run.Last(), QString(last).replace("PORT", simulator->PortPath()));
        if (!step.isEmpty())
            QVERIFY2(run.lines.contains(step), qPrintable(run.lines.join('\n')));
        QCOMPARE(simulator->Flash(), FlashAfter(written));
    }

    // What can be known before the module is touched is refused before it is.
    void refusalsLeaveTheModuleAlone_data()
    {
        QTest::addColumn<QStringList>(
            "arguments"); // PORT and FILE stand for the simulator's port and app.hex
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("line");
        QTest::newRow("STM8 family that needs RAM routines")
            << QStringList{"-c", "--pn", "PORT", "-i", "STM8S_32K", "-d", "--fn", "FILE"} << 1
            << "Unrecognized device...: STM8S_32K is an STM8 device whose boot loader needs its RAM "
               "erase/write "
               "routines";
        QTest::newRow("run address outside the flash")
            << FlashLoaderArguments("PORT", Mirra, "FILE", "08000000") << 2
            << "bad parameter: run address 0x08000000 is outside the flash of STM8L_32K "
               "(0x00008000-0x0000ffff); "
               "nothing was erased or written";
        QTest::newRow("image beyond the flash")
            << FlashLoaderArguments("PORT", Mirra, "high.hex", RunFromFlash) << 1
            << "outside the flash of STM8L_32K";
    }
    void refusalsLeaveTheModuleAlone()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, line);
        File("high.hex", IntelHexText(0xFF00, image));
        QVERIFY(StartSimulator());
        arguments.replaceInStrings(QRegularExpression("^PORT$"), simulator->PortPath());
        arguments.replaceInStrings(QRegularExpression("^FILE$"), hexFile);
        arguments.replaceInStrings(QRegularExpression("^high.hex$"), folder + "high.hex");
        const LoaderRun run = RunFlashLoader(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.lines.filter(line).size() == 1, qPrintable(run.lines.join('\n')));
        QCOMPARE(simulator->Flash(), oldFirmware);
    }

    void lineWithoutBootLoaderGetsNoResponse()
    {
        PtyFarEnd line;
        QVERIFY(line.IsOpen());
        const LoaderRun run =
            RunFlashLoader(FlashLoaderArguments(line.SlavePath(), Mirra, hexFile, RunFromFlash));
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.Last(),
                 "No response from the target on " + line.SlavePath() +
                     ": no boot loader answered the sync byte; nothing was erased or written: the old "
                     "firmware is intact");
        QCOMPARE(line.ReadAvailable(), QByteArray("\x7F\x7F"));
    }
};

QTEST_GUILESS_MAIN(TestStm8FlashLoader)
#include "tst_Stm8FlashLoader.moc"
