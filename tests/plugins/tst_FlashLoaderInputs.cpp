// What the Linux flash loader makes of its command line and its firmware file, before any port is
// touched.
#include "FirmwareImage.h"
#include "IntelHex.h"
#include "LoaderOptions.h"
#include "uFlashLoaderCommand.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// The flash starts at 0x08000000 and holds 64 KiB, so its last byte is 0x0800FFFF. The limits in
// the image tests below are worked out from these two values and must move with them.
const TrLoaderTarget L0{"L0", bpStm32, 0x417, 0x08000000, 64 * 1024, 0x00};

} // namespace

// The functions under test return an optional and put their reason in a string. A test therefore
// checks the optional first, showing the reason if it is empty, and only then reads the result.
// Refusals are matched by a fragment of the reason, so rewording a message can break a data row.
class TestFlashLoaderInputs : public QObject
{
    Q_OBJECT

    QString Write(const QString& AsName, const QByteArray& AContent)
    {
        const QString path = QDir::current().absoluteFilePath(AsName);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(AContent);
        return path;
    }

private slots:
    // The arguments are built by FlashLoaderArguments and parsed straight back, so the two have to
    // agree. The test passes in only port, model, file and run address; the serial settings,
    // time-out and verify flag must come out right without being named.
    void acceptsTheWindowsCommandLine()
    {
        QString error;
        const auto options = ParseLoaderOptions(
            FlashLoaderArguments("/dev/ttyUSB0", "Tovi", "/fw dir/app \"v2\".hex", "8000"), &error);
        QVERIFY2(options, qPrintable(error));
        QCOMPARE(options->port, QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(options->baud, 115200);
        QCOMPARE(options->dataBits, 8);
        QCOMPARE(options->parity, 'e');
        QCOMPARE(options->stopBits, 1);
        QVERIFY(!options->echo);
        QCOMPARE(options->timeoutMs, 3000);
        QCOMPARE(options->device, QStringLiteral("STM32L0_x3_x2_x1_64K"));
        // The blank and the quotes survive because the path travels as one list element and is
        // neither split nor unquoted.
        QCOMPARE(options->file, QStringLiteral("/fw dir/app \"v2\".hex"));
        QVERIFY(options->verify);
        // The text "8000" counts as hexadecimal, so the result is 0x8000 (32768), not 8000.
        QCOMPARE(options->runAddress, std::optional<quint32>(0x8000));
        QVERIFY(!options->loadAddress);
    }

    // The same --a is the load address after -d and the run address after -r, so its meaning
    // depends on the group it stands in. One address is given without 0x and one with it; both are
    // read as hexadecimal.
    void downloadAddressBelongsToItsGroup()
    {
        QString error;
        const auto options = ParseLoaderOptions({"-c", "--pn", "ttyS0", "--pr", "odd", "-i", "X", "-d", "--a",
                                                 "08001000", "--fn", "a.bin", "-r", "--a", "0x08000000"},
                                                &error);
        QVERIFY2(options, qPrintable(error));
        QCOMPARE(options->parity, 'o');
        QCOMPARE(options->loadAddress, std::optional<quint32>(0x08001000));
        QCOMPARE(options->runAddress, std::optional<quint32>(0x08000000));
        QVERIFY(!options->verify);
    }

    // Each row spoils a command line in one way, by a bad value, a misplaced option or a part left
    // out, and names a fragment of the expected error.
    void refusesWhatItCannotUse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("why");
        const QStringList connect = {"-c", "--pn", "ttyS0"};
        const QStringList rest = {"-i", "X", "-d", "--fn", "a.hex"};
        QTest::newRow("rate the port cannot take")
            << connect + QStringList{"--br", "12345"} + rest << "--br 12345";
        QTest::newRow("mark parity") << connect + QStringList{"--pr", "MARK"} + rest << "--pr MARK";
        QTest::newRow("one and a half stop bits")
            << connect + QStringList{"--sb", "1.5"} + rest << "--sb 1.5";
        QTest::newRow("echo neither on nor off")
            << connect + QStringList{"--ec", "HALF"} + rest << "OFF or ON";
        QTest::newRow("time-out that is no number")
            << connect + QStringList{"--to", "soon"} + rest << "--to soon";
        // Zero is a valid number, so this row tests the range, while the one before tests the
        // conversion.
        QTest::newRow("no time at all") << connect + QStringList{"--to", "0"} + rest << "--to 0";
        QTest::newRow("port option before its group")
            << QStringList{"--pn", "ttyS0"} + rest << "belongs to no group";
        // The parser knows --v, but as an option of -d; a group does not take the options of
        // another.
        QTest::newRow("verify inside -c") << connect + QStringList{"--v"} + rest << "--v is no option of -c";
        QTest::newRow("erase group") << connect + QStringList{"-e", "--all"} + rest << "-e is not supported";
        QTest::newRow("address that is no number")
            << connect + rest + QStringList{"-r", "--a", "zz"} << "--a zz";
        // The list ends where the value of --fn should stand.
        QTest::newRow("value missing at the end")
            << connect + QStringList{"-i", "X", "-d", "--fn"} << "--fn needs";
        QTest::newRow("no port") << QStringList{"-c"} + rest << "no port";
        QTest::newRow("no device") << connect + QStringList{"-d", "--fn", "a.hex"} << "no device";
        QTest::newRow("nothing to download") << connect + QStringList{"-i", "X"} << "nothing to download";
    }
    void refusesWhatItCannotUse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, why);
        QString error;
        QVERIFY(!ParseLoaderOptions(arguments, &error));
        QVERIFY2(error.contains(why), qPrintable(error));
    }

    // Only data records come back, each with its address already resolved. Mixed line ends, a
    // blank line and a start address record (type 05) must neither fail nor add an entry.
    void hexRecordsTakeTheirFullAddress()
    {
        QString error;
        // Type 04 gives the upper 16 bits: 0x0800 makes the base 0x08000000, and offset 0x1000
        // leads to 0x08001000. Type 02 then gives a segment that counts in steps of 16: 0x1000
        // makes the base 0x00010000, and offset 8 leads to 0x00010008.
        const auto records = ReadIntelHex(":020000040800F2\r\n"
                                          ":0410000001020304E2\r\n"
                                          "\r\n"
                                          ":020000021000EC\n"
                                          ":02000800AABB91\n"
                                          ":0400000508000000EF\n"
                                          ":00000001FF\n",
                                          &error);
        QVERIFY2(records, qPrintable(error));
        QCOMPARE(records->size(), 2);
        QCOMPARE(records->at(0).address, 0x08001000u);
        QCOMPARE(records->at(0).data, QByteArray("\x01\x02\x03\x04"));
        // The segment base replaces the earlier linear base; adding the two would give 0x08010008.
        QCOMPARE(records->at(1).address, 0x00010008u);
        QCOMPARE(records->at(1).data, QByteArray("\xAA\xBB"));
    }

    void malformedHexNamesItsLine_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("why");
        // The bytes 04, 01, 02, 03 and 04 add up to 0x0E, so the right checksum is 0xF2 and this
        // one is off by one.
        QTest::newRow("wrong checksum")
            << QByteArray(":0400000001020304F1\n:00000001FF\n") << "line 1 has a wrong checksum";
        QTest::newRow("no colon") << QByteArray("0400000001020304F2\n:00000001FF\n")
                                  << "line 1 does not start";
        QTest::newRow("odd digits") << QByteArray(":0400000001020304F\n") << "line 1 is not an even number";
        QTest::newRow("not hex") << QByteArray(":04000000010203GGF2\n") << "line 1 is not an even number";
        // The record announces five data bytes and carries four. Its checksum is right for the
        // bytes present, so the length is the only thing to complain about; the two rows after the
        // next line keep valid checksums for the same reason.
        QTest::newRow("length disagrees")
            << QByteArray(":0500000001020304F1\n:00000001FF\n") << "line 1 has a length";
        QTest::newRow("unknown record type") << QByteArray(":00000006FA\n") << "unknown record type 06";
        QTest::newRow("short address record") << QByteArray(":0100000408F3\n") << "without two address bytes";
        QTest::newRow("no end-of-file record")
            << QByteArray(":0400000001020304F2\n") << "no end-of-file record";
    }
    void malformedHexNamesItsLine()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, why);
        QString error;
        QVERIFY(!ReadIntelHex(text, &error));
        QVERIFY2(error.contains(why), qPrintable(error));
    }

    void hexGapsAndPaddingStayErased()
    {
        // Two bytes at 0x08000102 and one at 0x08000108: whole words from 0x08000100 to 0x0800010C.
        const QString path = Write("gap.hex", ":020000040800F2\n"
                                              ":02010200AABB96\n"
                                              ":01010800CC2A\n"
                                              ":00000001FF\n");
        TeFirmwareProblem problem;
        QString why;
        const auto image = LoadFirmwareImage(path, std::nullopt, L0, &problem, &why);
        QVERIFY2(image, qPrintable(why));
        QCOMPARE(image->start, 0x08000100u);
        // The data sits at offsets 2, 3 and 8 from the rounded-down start. The last byte is at
        // 0x08000108, so the end rounds up to 0x0800010C, which makes 12 bytes with 0x00 in the
        // gaps.
        QCOMPARE(image->bytes, QByteArray::fromHex("0000aabb00000000cc000000"));
    }

    // A binary carries no addresses, so without a load address it goes to the start of the flash.
    // The upper-case extension must be recognised too.
    void binaryGoesToItsLoadAddress()
    {
        const QString path = Write("app.BIN", "abcdef");
        TeFirmwareProblem problem;
        QString why;
        auto image = LoadFirmwareImage(path, std::nullopt, L0, &problem, &why);
        QVERIFY2(image, qPrintable(why));
        QCOMPARE(image->start, 0x08000000u);
        // The length is given because a plain C string would stop at the first zero and lose the
        // two padding bytes.
        QCOMPARE(image->bytes, QByteArray("abcdef\0\0", 8));
        // The highest address that fits: eight padded bytes from 0x0800FFF8 end exactly with the
        // flash.
        image = LoadFirmwareImage(path, 0x0800FFF8, L0, &problem, &why);
        QVERIFY2(image, qPrintable(why));
        QCOMPARE(image->start, 0x0800FFF8u);
    }

    // A load address of 0 in a row means that none is given.
    void unusableImages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<quint32>("loadAddress");
        QTest::addColumn<QString>("why");
        // The base 0x08010000 is the first address after the flash, so the whole record lies
        // outside.
        QTest::newRow("hex past the end of flash")
            << "high.hex" << QByteArray(":020000040801F1\n:0400000001020304F2\n:00000001FF\n") << 0u
            << "0x08010000-0x08010003, outside the flash of L0 (0x08000000-0x0800ffff)";
        QTest::newRow("hex below the flash")
            << "low.hex" << QByteArray(":0400000001020304F2\n:00000001FF\n") << 0u << "outside the flash";
        QTest::newRow("hex without data")
            << "empty.hex" << QByteArray(":00000001FF\n") << 0u << "holds no data";
        // Nine bytes from 0x0800FFF8 reach 0x08010000, one more than fits.
        QTest::newRow("binary running past the flash")
            << "long.bin" << QByteArray(9, 'x') << 0x0800FFF8u << "outside the flash";
        QTest::newRow("malformed hex")
            << "bad.hex" << QByteArray("garbage\n") << 0u << "no valid Intel hex file";
        QTest::newRow("unknown kind") << "app.s19" << QByteArray("S00600004844521B\n") << 0u
                                      << "an image is an Intel hex (.hex) or a binary (.bin) file";
    }
    void unusableImages()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(quint32, loadAddress);
        QFETCH(QString, why);
        const QString path = Write(name, content);
        // Starts with the other value, so the check below passes only if the loader really sets
        // it.
        TeFirmwareProblem problem = fpMissing;
        QString reason;
        const auto load = loadAddress ? std::optional<quint32>(loadAddress) : std::nullopt;
        QVERIFY(!LoadFirmwareImage(path, load, L0, &problem, &reason));
        QCOMPARE(problem, fpUnusable);
        QVERIFY2(reason.startsWith(path) && reason.contains(why), qPrintable(reason));
    }

    // A file that does not exist has a problem code of its own, apart from one that exists but
    // cannot be used. The variable again starts with the opposite value.
    void missingFileIsToldApart()
    {
        TeFirmwareProblem problem = fpUnusable;
        QString why;
        QVERIFY(!LoadFirmwareImage(QDir::current().absoluteFilePath("none.hex"), std::nullopt, L0, &problem,
                                   &why));
        QCOMPARE(problem, fpMissing);
    }
};

// No application object is created; these tests call plain functions and need no event loop.
QTEST_APPLESS_MAIN(TestFlashLoaderInputs)
#include "tst_FlashLoaderInputs.moc"
