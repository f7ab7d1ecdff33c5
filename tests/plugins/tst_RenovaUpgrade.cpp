// The firmware-upgrade window end to end on Linux: the real flash loader flashes the simulated boot
// loader of a module, through stm32flash for "Tovi" and speaking the STM8 boot loader itself for
// "Selka" and "Mirra".
#include "BootLoaderSimulator.h"
#include "IntelHexText.h"
#include "PtyFarEnd.h"
#include "uFrmRenova.h"
#include "uLanguageFile.h"
#include "uLocalizer.h"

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

struct TrModelChip
{
    const char* simulator;
    int flashSize;
    quint32 flashStart;
    const char* runFrom;
};

TrModelChip ChipOf(const QString& AsModel)
{
    if (AsModel == QLatin1String("Tovi"))
        return {"tarvo-stm32sim", Stm32Chip::FlashSize, Stm32Chip::FlashStart, "08000000"};
    return {"tarvo-stm8sim", Stm8Chip::FlashSize, Stm8Chip::FlashStart, "8000"};
}

} // namespace

class TestRenovaUpgrade : public QObject
{
    Q_OBJECT

    QString appDir;
    QByteArray oldFirmware;
    QByteArray image;
    std::unique_ptr<BootLoaderSimulator> simulator;
    std::unique_ptr<TfrmRenova> form;

    // The helpers look up the children by object name on every call, as the window is replaced
    // between tests and once inside a test. The names must match those set in the window.
    QString Log() const { return form->findChild<QPlainTextEdit*>("cxRichEditLog")->toPlainText(); }
    QComboBox* Combo(const char* AsName) const { return form->findChild<QComboBox*>(AsName); }
    QLineEdit* Edit(const char* AsName) const { return form->findChild<QLineEdit*>(AsName); }
    void Press() { QTest::mouseClick(form->findChild<QPushButton*>("cxButtonStartUp"), Qt::LeftButton); }

    // A module of AsModel in its boot loader with old firmware, a new image for it as a hex file,
    // and the window set up for it with the run address the model starts from.
    bool Prepare(const QString& AsModel, const QStringList& ASimulatorArguments = {})
    {
        const TrModelChip chip = ChipOf(AsModel);
        if (chip.flashStart == Stm32Chip::FlashStart &&
            QStandardPaths::findExecutable("stm32flash").isEmpty()) {
            qWarning("stm32flash is not installed (Debian package stm32flash; ./run installs it)");
            return false;
        }
        oldFirmware = QByteArray(chip.flashSize, char(0x5A));
        QFile hex(appDir + AsModel + "_v2.hex");
        if (!hex.open(QIODevice::WriteOnly) || hex.write(IntelHexText(chip.flashStart, image)) < 0)
            return false;
        hex.close();
        simulator = std::make_unique<BootLoaderSimulator>(QString::fromLatin1(chip.simulator));
        if (!simulator->Start(appDir + "flash.bin", oldFirmware, ASimulatorArguments))
            return false;
        Combo("cxComboBoxComNo")->setEditText(simulator->PortPath());
        Combo("cxComboBoxChip")->setEditText(AsModel);
        Edit("cxTextEditRunFrom")->setText(QString::fromLatin1(chip.runFrom));
        Edit("cxButtonEditFile")->setText(hex.fileName());
        return true;
    }

private slots:
    // A program folder with the loader where the window looks for it.
    void init()
    {
        static int counter = 0;
        appDir = QDir::current().absoluteFilePath(QStringLiteral("app%1/").arg(++counter));
        QVERIFY(QDir().mkpath(appDir + "LoraRenova"));
        QVERIFY(
            QFile::link(TARVO_BIN_DIR "/LoraRenova/STMFlashLoader", appDir + "LoraRenova/STMFlashLoader"));
        // The same image every run: a chip that restarts in the middle of a frame takes any 0x7F
        // that follows for its sync byte, so where the restart falls decides how the run goes on.
        QRandomGenerator random(2027);
        image = QByteArray(4096, Qt::Uninitialized);
        for (char& byte : image)
            byte = char(random.bounded(256));
        form = std::make_unique<TfrmRenova>(appDir);
    }

    void cleanup()
    {
        // The window goes first, while the simulator whose port it was given still exists.
        form.reset();
        simulator.reset();
    }

    void upgradesEveryModel_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("running");
        QTest::newRow("Tovi") << "Tovi" << false << "Your code is running... from 0x08000000";
        QTest::newRow("Mirra") << "Mirra" << false << "Your code is running... from 0x00008000";
        QTest::newRow("Selka") << "Selka" << false << "Your code is running... from 0x00008000";
        QTest::newRow("Mirra in Chinese") << "Mirra" << true << "Your code is running... from 0x00008000";
        QTest::newRow("Tovi in Chinese") << "Tovi" << true << "Your code is running... from 0x08000000";
    }
    void upgradesEveryModel()
    {
        QFETCH(QString, model);
        QFETCH(bool, chinese);
        QFETCH(QString, running);
        const QString languageFile = appDir + "Language.ini";
        QVERIFY(CreateDefaultLanguageFile(languageFile));
        TLocalizer localizer(languageFile);
        QVERIFY(localizer.Reload());
        if (chinese)
            localizer.Activate(localizer.IndexOfLocale(ChineseLocaleId));
        if (!Prepare(model))
            QSKIP("no simulator for this model here");
        Press();
        QCOMPARE(form->StatusText(),
                 chinese ? QString::fromUtf8("请耐心等待") : QStringLiteral("Please wait patiently..."));
        QTRY_COMPARE_WITH_TIMEOUT(form->StatusText(),
                                  chinese ? QString::fromUtf8("升级成功") : QStringLiteral("Update success "),
                                  RunTimeoutMs);
        QCOMPARE(Log().split('\n'), QStringList({QString::fromUtf8("升级成功 "), running}));
        const QByteArray flash = simulator->Flash();
        QCOMPARE(flash.left(image.size()), image);
        QVERIFY(simulator->WaitForRun(1000).startsWith("RUN 0x"));
    }

    // A run that fails says what became of the module's firmware: kept whole when nothing was
    // erased, or erased and partly rewritten, in the loader's own words.
    void failedUpgradeSaysWhatTheModuleHolds()
    {
        // The module falls silent in the middle of the second block's frame.
        QVERIFY(Prepare("Mirra", {"--mute-after", "200"}));
        Press();
        QTRY_COMPARE_WITH_TIMEOUT(form->StatusText(), QStringLiteral("Please reboot and try again"),
                                  RunTimeoutMs);
        QCOMPARE(Log().split('\n'),
                 QStringList(
                     {QString::fromUtf8("未检测到模块 "),
                      "No response from the target on " + simulator->PortPath() +
                          ": the boot loader stopped answering during the block at 0x00008080; the old "
                          "firmware is erased at 0x00008000-0x00008fff, of the new one "
                          "(0x00008000-0x00008fff) only 0x00008000-0x0000807f is written and verified: the "
                          "module has no working firmware until it is flashed again"}));
        const QByteArray flash = simulator->Flash();
        QCOMPARE(flash.left(0x80), image.left(0x80));
        QCOMPARE(flash.mid(0x80, 0x1000 - 0x80), QByteArray(0x1000 - 0x80, '\0'));
        QCOMPARE(flash.mid(0x1000), oldFirmware.mid(0x1000));
    }

    void readProtectedModuleKeepsItsFirmware()
    {
        QVERIFY(Prepare("Mirra", {"--read-protected"}));
        Press();
        QTRY_COMPARE_WITH_TIMEOUT(form->StatusText(), QStringLiteral("Update failure"), RunTimeoutMs);
        QCOMPARE(Log(), QString::fromUtf8("升级中断，请重试 \nAbort failure,please try again"));
        QCOMPARE(simulator->Flash(), oldFirmware);
    }

    // The window's default run address is the STM8 flash start; the STM32 boot loader refuses to
    // run from it, so the new firmware is in place but not started.
    void defaultRunAddressWritesButDoesNotStart()
    {
        if (!Prepare("Tovi"))
            QSKIP("stm32flash is not installed");
        Edit("cxTextEditRunFrom")->setText("8000");
        Press();
        QTRY_VERIFY_WITH_TIMEOUT(!form->IsLoaderRunning(), RunTimeoutMs);
        QCOMPARE(form->StatusText(), QStringLiteral("Written and verified, but not started: power-cycle the "
                                                    "module, or use run address 08000000"));
        QCOMPARE(
            Log().split('\n'),
            QStringList({QString::fromUtf8("固件已写入并校验，但未运行 "),
                         "The new firmware is written and verified, but not started: the target refused "
                         "to run it from 0x00008000; power-cycle the module, or use run address 08000000"}));
        QCOMPARE(simulator->Flash().left(image.size()), image);
    }

    void modelTheLoaderCannotFlashIsRefusedBeforeAnythingStarts_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("device");
        QTest::newRow("typed model") << "X1"
                                     << "X1 (X1)";
        QTest::newRow("STM8 family without its RAM routines") << "STM8S_32K"
                                                              << "STM8S_32K (STM8S_32K)";
    }
    void modelTheLoaderCannotFlashIsRefusedBeforeAnythingStarts()
    {
        QFETCH(QString, model);
        QFETCH(QString, device);
        QVERIFY(Prepare("Mirra"));
        Combo("cxComboBoxChip")->setEditText(model);
        // A port nobody can open: the refusal comes before the port is even tried.
        Combo("cxComboBoxComNo")->setEditText(appDir + "no-such-port");
        Press();
        QCOMPARE(form->StatusText(), QStringLiteral("Model not supported by this flash loader"));
        const QString name = device.section(' ', 0, 0);
        QCOMPARE(Log(), QStringLiteral("The flash loader on this computer cannot upgrade model \"%1\" %2; it "
                                       "upgrades Selka, Mirra, Tovi. Nothing was started.")
                            .arg(name, device.section(' ', 1)));
        QVERIFY(!form->IsLoaderRunning());
        QCOMPARE(simulator->Flash(), oldFirmware);
    }

    void lineWithoutBootLoader()
    {
        QVERIFY(Prepare("Mirra"));
        PtyFarEnd line;
        QVERIFY(line.IsOpen());
        Combo("cxComboBoxComNo")->setEditText(line.SlavePath());
        Press();
        QTRY_COMPARE_WITH_TIMEOUT(form->StatusText(), QStringLiteral("Please reboot and try again"),
                                  RunTimeoutMs);
        QVERIFY2(Log().startsWith(QString::fromUtf8("未检测到模块 \nNo response from the target")),
                 qPrintable(Log()));
    }

    void missingFirmwareFile()
    {
        QVERIFY(Prepare("Mirra"));
        Edit("cxButtonEditFile")->setText(appDir + "Mirra_v3.hex");
        Press();
        QCOMPARE(Log(), QString::fromUtf8("固件文件不存在\nFile does not exist"));
        QCOMPARE(form->StatusText(), QStringLiteral("Not Start"));
        QVERIFY(!form->IsLoaderRunning());
        QCOMPARE(simulator->Flash(), oldFirmware);
    }

    void portHeldByAnotherProgram()
    {
        QVERIFY(Prepare("Mirra"));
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
