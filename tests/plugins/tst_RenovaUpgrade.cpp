// The firmware-upgrade window end to end on Linux: the real flash loader and stm32flash flash the
// simulated boot loader of a module.
#include "IntelHexText.h"
#include "PtyFarEnd.h"
#include "Stm32Simulator.h"
#include "uFrmRenova.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSerialPort>
#include <QStandardPaths>
#include <QTest>

namespace {

// Long enough for stm32flash to give up on a silent line and for a few KiB at 115200 baud.
constexpr int RunTimeoutMs = 30000;

} // namespace

// Each test, and each data row, gets its own program folder, simulator and window from init(), so
// a flashed module or a changed field does not leak into the next. The tests act as a user would:
// fill the fields, press the button, then read the status, the log and the simulated flash.
class TestRenovaUpgrade : public QObject
{
    Q_OBJECT

    QString appDir;
    // A full flash of one repeated byte, so that any area written or left alone by a run can be
    // told apart.
    const QByteArray oldFirmware = QByteArray(Stm32Simulator::FlashSize, char(0x5A));
    QByteArray image;
    std::unique_ptr<Stm32Simulator> simulator;
    std::unique_ptr<TfrmRenova> form;

    // The helpers look up the children by object name on every call, as the window is replaced
    // between tests and once inside a test. The names must match those set in the window.
    QString Log() const { return form->findChild<QPlainTextEdit*>("cxRichEditLog")->toPlainText(); }
    QComboBox* Combo(const char* AsName) const { return form->findChild<QComboBox*>(AsName); }
    QLineEdit* Edit(const char* AsName) const { return form->findChild<QLineEdit*>(AsName); }
    void Press() { QTest::mouseClick(form->findChild<QPushButton*>("cxButtonStartUp"), Qt::LeftButton); }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips all tests of the class, so a computer without the tool
        // reports them as skipped and not as failed.
        if (QStandardPaths::findExecutable("stm32flash").isEmpty())
            QSKIP("stm32flash is not installed (Debian package stm32flash; ./run installs it)");
    }

    // A program folder with the loader where the window looks for it, a module in its boot loader
    // with old firmware, and a new image as a hex file.
    void init()
    {
        static int counter = 0;
        // The counter gives each call a folder of its own: app1/, app2/ and so on. The trailing
        // slash matters because file names are appended directly.
        appDir = QDir::current().absoluteFilePath(QStringLiteral("app%1/").arg(++counter));
        QVERIFY(QDir().mkpath(appDir + "LoraRenova"));
        QVERIFY(
            QFile::link(TARVO_BIN_DIR "/LoraRenova/STMFlashLoader", appDir + "LoraRenova/STMFlashLoader"));
        // Leaving the bytes uninitialized is fine because the loop sets every one, with values 0
        // to 255. Random content means that no earlier image can pass for the new one.
        image = QByteArray(4096, Qt::Uninitialized);
        for (char& byte : image)
            byte = char(QRandomGenerator::global()->bounded(256));
        QFile hex(appDir + "Tovi_v2.hex");
        QVERIFY(hex.open(QIODevice::WriteOnly));
        hex.write(IntelHexText(Stm32Simulator::FlashStart, image));
        // Closing flushes the buffered text; the loader, a separate process, could otherwise read
        // an incomplete file.
        hex.close();

        simulator = std::make_unique<Stm32Simulator>();
        QVERIFY(simulator->Start(appDir + "flash.bin", oldFirmware));
        form = std::make_unique<TfrmRenova>(appDir);
        // These values replace the window's defaults with ones that lead to a successful upgrade;
        // the tests below change only the field they are about.
        Combo("cxComboBoxComNo")->setEditText(simulator->PortPath());
        Combo("cxComboBoxChip")->setEditText("Tovi");
        Edit("cxTextEditRunFrom")->setText("08000000");
        Edit("cxButtonEditFile")->setText(hex.fileName());
    }

    void cleanup()
    {
        // The window goes first, while the simulator whose port it was given still exists.
        form.reset();
        simulator.reset();
    }

    void upgradesTheModule()
    {
        Press();
        // The status changes within the click itself, so it is compared at once. The final status
        // needs the event loop, which the waiting macro keeps running.
        QCOMPARE(form->StatusText(), QStringLiteral("Please wait patiently..."));
        QTRY_COMPARE_WITH_TIMEOUT(form->StatusText(), QStringLiteral("Update success "), RunTimeoutMs);
        QCOMPARE(Log().split('\n'),
                 QStringList({QString::fromUtf8("升级成功 "), "Your code is running... from 0x08000000"}));
        // The first 4096 bytes must be the new image and everything behind them still the old
        // filler: the upgrade writes what the file covers and leaves the rest of the flash alone.
        const QByteArray flash = simulator->Flash();
        QCOMPARE(flash.left(image.size()), image);
        QCOMPARE(flash.mid(image.size()), oldFirmware.mid(image.size()));
        // The simulator reports the jump with its address, which shows that the module was really
        // started and not just that the loader said so.
        QVERIFY(simulator->WaitForRun(1000).startsWith("RUN 0x08000000 "));
    }

    // The window's default run address is the STM8 flash start; the STM32 boot loader refuses to
    // run from it, so the new firmware is in place but not started.
    void defaultRunAddressWritesButDoesNotStart()
    {
        // Read as hexadecimal, "8000" becomes 0x00008000, which is not the 0x08000000 used by the
        // successful run.
        Edit("cxTextEditRunFrom")->setText("8000");
        Press();
        QTRY_VERIFY_WITH_TIMEOUT(!form->IsLoaderRunning(), RunTimeoutMs);
        QCOMPARE(form->StatusText(), QStringLiteral("Written and verified, but not started: power-cycle the "
                                                    "module, or use run address 08000000"));
        QCOMPARE(Log().split('\n'),
                 QStringList({QString::fromUtf8("固件已写入并校验，但未运行 "),
                              "The new firmware is written and verified, but not started: the target refused "
                              "to run it from 0x00008000; power-cycle the module, or use run address 08000000"}));
        // The flash is checked too, because the status claims that the firmware is in place
        // although it was not started.
        QCOMPARE(simulator->Flash().left(image.size()), image);
    }

    void modelTheLoaderCannotFlashIsRefusedBeforeAnythingStarts_data()
    {
        QTest::addColumn<QString>("model"); // empty: the window's own default
        QTest::addColumn<QString>("device");
        // The device column holds the model name and, after the first blank, the device in
        // brackets. The test splits it there: "Mirra" and "(STM8L_32K)" fill the two places in the
        // expected message.
        QTest::newRow("default model") << QString() << "Mirra (STM8L_32K)";
        QTest::newRow("Selka") << "Selka"
                               << "Selka (STM8L_32K)";
    }
    void modelTheLoaderCannotFlashIsRefusedBeforeAnythingStarts()
    {
        QFETCH(QString, model);
        QFETCH(QString, device);
        // init() has already set the model to Tovi, so a fresh window is needed to see the default
        // one.
        form = std::make_unique<TfrmRenova>(appDir);
        if (!model.isEmpty())
            Combo("cxComboBoxChip")->setEditText(model);
        // A port nobody can open: the refusal comes before the port is even tried.
        Combo("cxComboBoxComNo")->setEditText(appDir + "no-such-port");
        Edit("cxButtonEditFile")->setText(appDir + "Tovi_v2.hex");
        Press();
        // No waiting here: the refusal must be there as soon as the click returns. The untouched
        // flash confirms that nothing was sent.
        QCOMPARE(form->StatusText(), QStringLiteral("Model not supported by this flash loader"));
        const QString name = device.section(' ', 0, 0);
        QCOMPARE(Log(), QStringLiteral("The flash loader on this computer cannot upgrade model \"%1\" %2; it "
                                       "upgrades Tovi. Nothing was started.")
                            .arg(name, device.section(' ', 1)));
        QVERIFY(!form->IsLoaderRunning());
        QCOMPARE(simulator->Flash(), oldFirmware);
    }

    void lineWithoutBootLoader()
    {
        // A terminal pair that opens like a port but has nobody answering, so the loader starts
        // and then gives up. This needs the long timeout, unlike the refusals that come at once.
        PtyFarEnd line;
        QVERIFY(line.IsOpen());
        Combo("cxComboBoxComNo")->setEditText(line.SlavePath());
        Press();
        QTRY_COMPARE_WITH_TIMEOUT(form->StatusText(), QStringLiteral("Please reboot and try again"),
                                  RunTimeoutMs);
        // Compares just the beginning, so the test does not depend on how the loader's message
        // goes on.
        QVERIFY2(Log().startsWith(QString::fromUtf8("未检测到模块 \nNo response from the target")),
                 qPrintable(Log()));
    }

    void missingFirmwareFile()
    {
        // init() writes only Tovi_v2.hex, so this name does not exist. The missing file is noticed
        // before the loader starts, and the status stays at its initial text.
        Edit("cxButtonEditFile")->setText(appDir + "Tovi_v3.hex");
        Press();
        QCOMPARE(Log(), QString::fromUtf8("固件文件不存在\nFile does not exist"));
        QCOMPARE(form->StatusText(), QStringLiteral("Not Start"));
        QVERIFY(!form->IsLoaderRunning());
        QCOMPARE(simulator->Flash(), oldFirmware);
    }

    void portHeldByAnotherProgram()
    {
        // Holds the port open until the test ends, so the window finds it taken when the button is
        // pressed. It must say so itself, without starting the loader.
        QSerialPort holder(simulator->PortPath());
        QVERIFY(holder.open(QIODevice::ReadWrite));
        Press();
        QCOMPARE(form->StatusText(), QStringLiteral("Port Is Occupied"));
        QVERIFY(!form->IsLoaderRunning());
        QCOMPARE(simulator->Flash(), oldFirmware);
    }
};

QTEST_MAIN(TestRenovaUpgrade)
#include "tst_RenovaUpgrade.moc"
