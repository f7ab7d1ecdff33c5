// The Linux flash loader run for real, with the window's command line, against the simulated boot
// loader through stm32flash.
#include "BootLoaderSimulator.h"
#include "FlashLoaderRun.h"
#include "IntelHexText.h"
#include "PtyFarEnd.h"
#include "uFlashLoaderCommand.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSerialPort>
#include <QStandardPaths>
#include <QTest>

namespace {

// The loader's messages name this model's chip as STM32L0_x3_x2_x1_64K.
const QString Tovi = QStringLiteral("Tovi");
// The address is hexadecimal without a prefix; the loader reports it as 0x08000000.
const QString RunFromFlash = QStringLiteral("08000000");

QByteArray RandomBytes(int AiCount)
{
    QByteArray bytes(AiCount, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

} // namespace

// Each test runs the real loader as a separate process against its own simulator, then judges
// three things: the exit code, the printed lines and the bytes left in the simulated flash.
class TestFlashLoader : public QObject
{
    Q_OBJECT

    QString folder;
    // What the module held before: any test that fails before writing must leave it so.
    const QByteArray oldFirmware = QByteArray(Stm32Chip::FlashSize, char(0x5A));
    // The 3000 bytes are deliberately checked against page borders below: they fill 23 pages of
    // 128 bytes and part of a 24th.
    const QByteArray image = RandomBytes(3000);
    QString hexFile;
    std::unique_ptr<BootLoaderSimulator> simulator;

    // The file is closed when this returns, so its content is on disk before the loader opens it.
    // The name is appended to folder as it stands, which relies on the folder's closing slash.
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
        // The flash starts out as 0x5A throughout, which tells untouched bytes from erased ones,
        // since those read as 0 here.
        simulator = std::make_unique<BootLoaderSimulator>();
        return simulator->Start(folder + "flash.bin", oldFirmware, AArguments);
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable("stm32flash").isEmpty())
            QSKIP("stm32flash is not installed (Debian package stm32flash; ./run installs it)");
    }

    void init()
    {
        static int counter = 0;
        // This runs for each data row as well, and the counter gives each its own folder, so no
        // file from an earlier row can be picked up by mistake.
        folder = QDir::current().absoluteFilePath(QStringLiteral("run%1/").arg(++counter));
        QVERIFY(QDir().mkpath(folder));
        hexFile = File("app.hex", IntelHexText(0x08000400, image));
    }

    // This runs even when a check has ended the test early, so no simulator is left over for the
    // next one.
    void cleanup() { simulator.reset(); }

    void flashesAHexImageVerifiesAndStartsIt()
    {
        QVERIFY(StartSimulator());
        const LoaderRun run =
            RunFlashLoader(FlashLoaderArguments(simulator->PortPath(), Tovi, hexFile, RunFromFlash));
        QVERIFY2(run.exitCode == 0, qPrintable(run.lines.join('\n')));
        QCOMPARE(run.Last(), QStringLiteral("Your code is running... from 0x08000000"));
        // A pseudo-terminal has no parity bit, and the loader must say so exactly once.
        QVERIFY(run.lines.filter("cannot carry a parity bit").size() == 1);
        QVERIFY(simulator->WaitForRun(1000).startsWith("RUN 0x08000000 "));

        // stm32flash erases the pages the image touches (128 bytes each), 0x08000400-0x08000fff.
        const QByteArray flash = simulator->Flash();
        // Load address 0x08000400 is offset 0x400 in the flash file, which begins at 0x08000000.
        QCOMPARE(flash.mid(0x400, image.size()), image);
        // The image ends at 0x400 + 0xBB8 = 0xFB8, and its last page at 0x1000. The 72 bytes
        // between were erased with the page but not written.
        QCOMPARE(flash.mid(0x400 + image.size(), 0x1000 - 0x400 - image.size()),
                 QByteArray(0x1000 - 0x400 - image.size(), '\0'));
        // What lies before and after the touched pages must still be the old firmware.
        QCOMPARE(flash.left(0x400), oldFirmware.left(0x400));
        QCOMPARE(flash.mid(0x1000), oldFirmware.mid(0x1000));
    }

    void binaryImageGoesToItsLoadAddress()
    {
        QVERIFY(StartSimulator());
        // 256 bytes from 0x0800FF00 end exactly at the end of the 64 KB flash, so this also covers
        // the highest address that can be written.
        const QString binary = File("tail.bin", image.left(256));
        const LoaderRun run =
            RunFlashLoader({"-c", "--pn", simulator->PortPath(), "-i", "STM32L0_x3_x2_x1_64K", "-d", "--a",
                            "0800FF00", "--fn", binary});
        QVERIFY2(run.exitCode == 0, qPrintable(run.lines.join('\n')));
        QCOMPARE(run.Last(),
                 QStringLiteral("The new firmware is written; the target stays in its boot loader"));
        QCOMPARE(simulator->Flash().mid(0xFF00), image.left(256));
        // No run address was given, so no "RUN" line may appear. The short wait is spent in full
        // whenever the test passes.
        QVERIFY(simulator->WaitForRun(200).isEmpty());
    }

    void runAddressOutsideFlashIsRefusedAfterWriting()
    {
        // The window's default run address suits the STM8 models; an STM32 boot loader refuses it.
        QVERIFY(StartSimulator());
        const LoaderRun run =
            RunFlashLoader(FlashLoaderArguments(simulator->PortPath(), Tovi, hexFile, "8000"));
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.Last().contains("refused to run it from 0x00008000"), qPrintable(run.Last()));
        // The run address is only refused when the loader tries to start the code, after writing.
        // The run fails, yet the new image is in the flash.
        QCOMPARE(simulator->Flash().mid(0x400, image.size()), image);
    }

    void refusalsLeaveTheModuleAlone_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("runFrom");
        QTest::addColumn<QStringList>("simulatorArguments");
        QTest::addColumn<int>("exitCode");
        // A part of the message is enough, but it must occur in exactly one line of the output.
        QTest::addColumn<QString>("line");
        const QStringList none;
        QTest::newRow("unknown model") << "X1"
                                       << "app.hex" << RunFromFlash << none << 1
                                       << "Unrecognized device...: X1 is no device this loader knows";
        QTest::newRow("another chip answers")
            << Tovi << "app.hex" << RunFromFlash << QStringList{"--product-id", "410"} << 1
            << "Unrecognized device...: the chip answers with device ID 0x0410, "
               "but STM32L0_x3_x2_x1_64K is 0x0417";
        QTest::newRow("missing file")
            << Tovi << "gone.hex" << RunFromFlash << none << 1 << "file does not exist: ";
        QTest::newRow("malformed hex")
            << Tovi << "bad.hex" << RunFromFlash << none << 1 << "cannot open file: ";
        // Only 256 bytes are left from 0x0800FF00 to the end of the flash, far fewer than the
        // image's 3000.
        QTest::newRow("image beyond the flash")
            << Tovi << "high.hex" << RunFromFlash << none << 1 << "outside the flash of STM32L0_x3_x2_x1_64K";
        // A parameter that can't be read ends with exit code 2, the other refusals with 1.
        QTest::newRow("bad run address") << Tovi << "app.hex"
                                         << "zz" << none << 2 << "bad parameter: --a 0xzz";
    }
    void refusalsLeaveTheModuleAlone()
    {
        QFETCH(QString, model);
        QFETCH(QString, file);
        QFETCH(QString, runFrom);
        QFETCH(QStringList, simulatorArguments);
        QFETCH(int, exitCode);
        QFETCH(QString, line);
        // Each record that announced 16 bytes (hex 10) now claims 17 and no longer matches its
        // content. Both bad files are made for every row, while gone.hex is never created.
        File("bad.hex", IntelHexText(0x08000000, image).replace(":10", ":11"));
        File("high.hex", IntelHexText(0x0800FF00, image));
        QVERIFY(StartSimulator(simulatorArguments));
        const LoaderRun run =
            RunFlashLoader(FlashLoaderArguments(simulator->PortPath(), model, folder + file, runFrom));
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.lines.filter(line).size() == 1, qPrintable(run.lines.join('\n')));
        // The whole flash is compared, so even an erased page would show.
        QCOMPARE(simulator->Flash(), oldFirmware);
    }

    void portHeldByAnotherProgramIsLeftAlone()
    {
        QVERIFY(StartSimulator());
        // QSerialPort opens a port for exclusive use, and holder keeps it until the test returns,
        // so the loader finds it taken.
        QSerialPort holder(simulator->PortPath());
        QVERIFY(holder.open(QIODevice::ReadWrite));
        const LoaderRun run =
            RunFlashLoader(FlashLoaderArguments(simulator->PortPath(), Tovi, hexFile, RunFromFlash));
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.Last().startsWith("Cannot open the com port: " + simulator->PortPath()),
                 qPrintable(run.Last()));
        QCOMPARE(simulator->Flash(), oldFirmware);
    }

    void lineWithoutBootLoaderGetsNoResponse()
    {
        // A terminal pair with no simulator behind it: the loader can open the port, but nothing
        // answers.
        PtyFarEnd line;
        QVERIFY(line.IsOpen());
        const LoaderRun run =
            RunFlashLoader(FlashLoaderArguments(line.SlavePath(), Tovi, hexFile, RunFromFlash));
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.Last().startsWith("No response from the target on " + line.SlavePath()),
                 qPrintable(run.Last()));
        // The sync byte went out, and stm32flash tried once more.
        QCOMPARE(line.ReadAvailable(), QByteArray("\x7F\x7F"));
    }
};

QTEST_GUILESS_MAIN(TestFlashLoader)
#include "tst_FlashLoader.moc"
