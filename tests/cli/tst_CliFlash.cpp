// tarvo flash against simulated boot loaders: each model through its boot loader, a rack of
// modules at once with one report line and one record each, and what is refused before any
// module is touched.
#include "BootLoaderSimulator.h"
#include "CliRun.h"
#include "IntelHexText.h"
#include "uRecordStore.h"
#include "uRecordsTarget.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>

namespace {

// HexFile also puts this address into the file name, which gives the fw_8000.hex that the rack
// test looks for in the records.
constexpr quint32 Stm8ImageStart = 0x8000;

QByteArray ImageBytes(int AiCount)
{
    // The fixed seed yields the same bytes on each run, so a failure can be repeated with the same
    // image.
    QRandomGenerator random(2027);
    QByteArray bytes(AiCount, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// The rows of a JSON-lines report by link.
QMap<QString, QJsonObject> RowsByLink(const QString& AsText)
{
    QMap<QString, QJsonObject> rows;
    for (const QString& line : AsText.split('\n', Qt::SkipEmptyParts)) {
        // A line that is not JSON parses to an empty object and lands under the empty link, so
        // stray output on stdout raises the row count and fails the size check of the caller.
        const QJsonObject row = QJsonDocument::fromJson(line.toUtf8()).object();
        rows.insert(row.value("link").toString(), row);
    }
    return rows;
}

} // namespace

// Each case gets a fresh folder from init, starts its boot loaders through Module, and runs tarvo
// as a separate process against their ports. The simulators' flash is then compared with image or
// with the old content. cleanup destroys the simulators after a failed case too, so none is left
// running for the next one.
class TestCliFlash : public QObject
{
    Q_OBJECT

    QString folder;
    const QByteArray image = ImageBytes(2048);
    // A uniform fill makes a change easy to tell: a refused run has to leave the whole flash equal
    // to this.
    const QByteArray oldStm8 = QByteArray(Stm8Chip::FlashSize, char(0x5A));
    std::vector<std::unique_ptr<BootLoaderSimulator>> modules;

    BootLoaderSimulator* Module(const QString& AsProgram, const QByteArray& AOld,
                                const QStringList& AArguments = {})
    {
        // The object is stored before its file is named, so the first module uses flash1.bin. The
        // vector owns it, and the returned pointer stays valid while more modules are added, until
        // cleanup. When Start fails the caller gets nullptr, though the object stays in the
        // vector.
        modules.push_back(std::make_unique<BootLoaderSimulator>(AsProgram));
        const QString flash = folder + QStringLiteral("flash%1.bin").arg(modules.size());
        return modules.back()->Start(flash, AOld, AArguments) ? modules.back().get() : nullptr;
    }
    QString HexFile(quint32 AAddress)
    {
        // The address is written in base 16 without a prefix, so 0x8000 gives fw_8000.hex and
        // 0xFF00 gives fw_ff00.hex. Files for different addresses can therefore lie side by side
        // in one folder.
        const QString path = folder + QStringLiteral("fw_%1.hex").arg(AAddress, 0, 16);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(IntelHexText(AAddress, image));
        return path;
    }

private slots:
    // This has to happen before the first run: the tarvo processes inherit the variable, and the
    // rack test opens the same store from within this process.
    void initTestCase()
    {
        // The station's records go to this test's own folder.
        qputenv("XDG_DATA_HOME", QDir::currentPath().toUtf8());
    }

    void init()
    {
        static int counter = 0;
        // The counter is static, so it goes on counting over the data rows as well: run1/, run2/
        // and so on. The trailing slash lets the helpers append a file name directly.
        folder = QDir::current().absoluteFilePath(QStringLiteral("run%1/").arg(++counter));
        QVERIFY(QDir().mkpath(folder));
    }

    void cleanup() { modules.clear(); }

    void flashesEachModelThroughItsBootLoader_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("running");
        QTest::newRow("Selka") << "Selka"
                               << "RUN 0x00008000 ";
        QTest::newRow("Mirra") << "Mirra"
                               << "RUN 0x00008000 ";
        QTest::newRow("Tovi") << "Tovi"
                              << "RUN 0x08000000 ";
    }
    void flashesEachModelThroughItsBootLoader()
    {
        QFETCH(QString, model);
        QFETCH(QString, running);
        const bool stm32 = model == QLatin1String("Tovi");
        // Only the Tovi row depends on this external program; the STM8 rows run without it.
        if (stm32 && QStandardPaths::findExecutable("stm32flash").isEmpty())
            QSKIP("stm32flash is not installed (Debian package stm32flash; ./run installs it)");
        BootLoaderSimulator* module =
            stm32 ? Module("tarvo-stm32sim", QByteArray(Stm32Chip::FlashSize, char(0x5A)))
                  : Module("tarvo-stm8sim", oldStm8);
        QVERIFY(module);
        const CliRun run = RunTarvo({"flash", "--port", module->PortPath(), "--model", model, "--file",
                                     HexFile(stm32 ? Stm32Chip::FlashStart : Stm8ImageStart), "--verify"});
        QVERIFY2(run.code == 0, Printed(run));
        QVERIFY(module->WaitForRun(1000).startsWith(running));
        // The comparison covers the 2048 bytes of the image; what lies behind them in the flash is
        // not checked here.
        QCOMPARE(module->Flash().left(image.size()), image);
        QVERIFY2(run.err.contains("writing 100%"), Printed(run));
    }

    // Every port at once; a module that fails says what it holds, and one report line and one
    // record per module name the image by its SHA-256. A port's name reaches the terminal escaped.
    void flashesARackAtOnce()
    {
        BootLoaderSimulator* first = Module("tarvo-stm8sim", oldStm8);
        BootLoaderSimulator* second = Module("tarvo-stm8sim", oldStm8);
        BootLoaderSimulator* refusing = Module("tarvo-stm8sim", oldStm8, {"--nack-write", "2:0"});
        QVERIFY(first && second && refusing);
        // A symbolic link gives the port a name with a raw ESC in it. The report must carry that
        // name unchanged, as its rows are looked up by it, while stderr must show it as \e.
        const QString oddName = folder + "tty\x1b[31mX";
        QVERIFY(QFile::link(refusing->PortPath(), oddName));
        const QString hex = HexFile(Stm8ImageStart);
        // The ports are given both as a comma-separated list and by a repeated switch, so the two
        // forms have to add up to three modules.
        const CliRun run = RunTarvo({"flash", "--ports", first->PortPath() + "," + second->PortPath(),
                                     "--ports", oddName, "--model", "Mirra", "--file", hex, "--jsonl"});
        QVERIFY2(run.code == 1, Printed(run));
        QVERIFY2(!run.err.contains('\x1b') && run.err.contains("tty\\e[31mX"), Printed(run));

        QFile file(hex);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The hash is taken over the HEX file as it lies on disk, not over the image bytes decoded
        // from it.
        const QString sha = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
        const QMap<QString, QJsonObject> rows = RowsByLink(run.out);
        QCOMPARE(rows.size(), 3);
        for (const QString& link : {first->PortPath(), second->PortPath()}) {
            QCOMPARE(rows.value(link).value("result").toString(), QStringLiteral("ok"));
            QCOMPARE(rows.value(link).value("sha256").toString(), sha);
        }
        QCOMPARE(rows.value(oddName).value("result").toString(), QStringLiteral("write failed"));
        QVERIFY(rows.value(oddName).value("error").toString().endsWith(
            "only 0x00008000-0x0000807f is written and verified: the module has no working firmware until it "
            "is "
            "flashed again"));
        QCOMPARE(first->Flash().left(image.size()), image);
        QCOMPARE(second->Flash().left(image.size()), image);
        // The range named in the error, 0x8000 to 0x807f, is 0x80 or 128 bytes long, so just that
        // much of the image must be in the flash.
        QCOMPARE(refusing->Flash().left(0x80), image.left(0x80));

        TRecordStore store;
        QVERIFY(store.Open(LocalRecordsTarget()));
        QMap<QString, TProvisionRecord> records;
        // The cases of this program share one store, so records of other links are left out. A
        // failed read counts as an empty list, which the comparison of the keys then reports.
        for (const TProvisionRecord& record : store.Find({}).value_or(QList<TProvisionRecord>{}))
            if (rows.contains(record.sLink))
                records.insert(record.sLink, record);
        QCOMPARE(records.keys(), rows.keys());
        for (const TProvisionRecord& record : records) {
            QCOMPARE(record.sKind, TProvisionRecord::KindUpgrade);
            QCOMPARE(record.sResult, rows.value(record.sLink).value("result").toString());
            QCOMPARE(record.sImageName, QStringLiteral("fw_8000.hex"));
            QCOMPARE(record.sImageSha256, sha);
            QCOMPARE(record.Words.value(0).sWord, QStringLiteral("MODEL"));
            QCOMPARE(record.Words.value(0).sWanted, QStringLiteral("Mirra"));
        }
    }

    void refusedBeforeAnyModuleIsTouched_data()
    {
        QTest::addColumn<QStringList>("arguments"); // PORT and FILE stand for the module's port and image
        QTest::addColumn<QString>("why");
        QTest::newRow("STM8 family without its RAM routines")
            << QStringList{"--port", "PORT", "--device", "STM8S_32K", "--file", "FILE"}
            << "RAM erase/write routines";
        // HIGH becomes an image at 0xFF00. Its 0x800 bytes end at 0x106FF, past 0xFFFF, where 32
        // KB of flash from 0x8000 end, so it starts inside the flash and runs out of it.
        QTest::newRow("image beyond the flash")
            << QStringList{"--port", "PORT", "--model", "Mirra", "--file", "HIGH"}
            << "outside the flash of STM8L_32K";
        QTest::newRow("no such image")
            << QStringList{"--port", "PORT", "--model", "Mirra", "--file", "gone.hex"} << "no such file";
        QTest::newRow("port named twice")
            << QStringList{"--ports", "PORT,PORT", "--model", "Mirra", "--file", "FILE"} << "named twice";
        QTest::newRow("model and device")
            << QStringList{"--port", "PORT", "--model", "Mirra", "--device", "STM8L_32K", "--file", "FILE"}
            << "cannot be given together";
    }
    void refusedBeforeAnyModuleIsTouched()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, why);
        BootLoaderSimulator* module = Module("tarvo-stm8sim", oldStm8);
        QVERIFY(module);
        // PORT is replaced wherever it occurs, because "PORT,PORT" holds it twice. The other two
        // patterns are anchored, so a port path that happens to contain those letters stays as it
        // is.
        arguments.replaceInStrings(QRegularExpression("PORT"), module->PortPath());
        arguments.replaceInStrings(QRegularExpression("^FILE$"), HexFile(Stm8ImageStart));
        arguments.replaceInStrings(QRegularExpression("^HIGH$"), HexFile(0xFF00));
        const CliRun run = RunTarvo(QStringList{"flash"} + arguments);
        QVERIFY2(run.code == 2 && run.err.contains(why), Printed(run));
        // Comparing the whole flash shows that nothing was erased either, not just that nothing
        // was written.
        QCOMPARE(module->Flash(), oldStm8);
    }
};

QTEST_GUILESS_MAIN(TestCliFlash)
#include "tst_CliFlash.moc"
