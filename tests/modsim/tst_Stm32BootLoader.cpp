/*
 * Plays the host side of the STM32 serial boot loader protocol against a simulated chip. Small
 * helpers build the frames with their complements and XOR checksums, and Feed returns the answer
 * bytes along with whether flash changed and where a run was started. Before each test init builds
 * a fresh loader and syncs it, so the tests begin in the state that expects a command.
 */
#include "Stm32BootLoader.h"

#include <QTest>

namespace {

const char Ack = 0x79;
const char Nack = 0x1F;

QByteArray Bytes(std::initializer_list<int> AValues)
{
    QByteArray bytes;
    for (int value : AValues)
        bytes += char(value);
    return bytes;
}

QByteArray Command(quint8 AbCode)
{
    // The code and its complement XOR to 0xFF, such as 0x11 and 0xEE. The cast is needed because ~
    // works on int.
    return Bytes({AbCode, quint8(~AbCode)});
}

// Four address bytes, most significant first, and their XOR.
QByteArray Address(quint32 AAddress)
{
    QByteArray bytes;
    char sum = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes += char(AAddress >> shift);
        sum ^= char(AAddress >> shift);
    }
    return bytes + sum;
}

// A count byte (length - 1), the data and the XOR of both.
QByteArray WriteFrame(const QByteArray& AData)
{
    // The length is sent minus one so that one byte can express 1 to 256; the data must therefore
    // not be empty or longer than that.
    QByteArray frame = char(AData.size() - 1) + AData;
    char sum = 0;
    for (char byte : frame)
        sum ^= byte;
    return frame + sum;
}

// Extended Erase of the given pages: count - 1 and each page as two bytes, then their XOR.
QByteArray ErasePages(const QList<quint16>& APages)
{
    // Pages 0 and 3 give 00 01, 00 00, 00 03 and the XOR 02. The count goes high byte first, as do
    // the pages.
    QByteArray frame = Bytes({int(APages.size() - 1) >> 8, int(APages.size() - 1) & 0xFF});
    for (quint16 page : APages)
        frame += Bytes({page >> 8, page & 0xFF});
    char sum = 0;
    for (char byte : frame)
        sum ^= byte;
    return frame + sum;
}

constexpr quint32 Flash = 0x08000000;

} // namespace

class TestStm32BootLoader : public QObject
{
    Q_OBJECT

    TrStm32Chip chip;
    std::unique_ptr<TStm32BootLoader> loader;

    QByteArray Send(const QByteArray& ABytes) { return loader->Feed(ABytes).bytes; }

private slots:
    void init()
    {
        // The fill of 0xA5 differs from the erased value 0, so untouched and erased bytes can be
        // told apart.
        loader = std::make_unique<TStm32BootLoader>(chip, QByteArray(chip.flashSize, char(0xA5)));
        QCOMPARE(Send(Bytes({0x00, 0x7F})), QByteArray(1, Ack)); // line noise before the sync byte is ignored
    }

    void answersAboutItself_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("answer");
        // The 7 is the number of bytes after it minus one: the version 0x31 and seven command
        // codes, before the closing Ack.
        QTest::newRow("get") << Command(0x00)
                             << Bytes({0x79, 7, 0x31, 0x00, 0x01, 0x02, 0x11, 0x21, 0x31, 0x44, 0x79});
        QTest::newRow("get version") << Command(0x01) << Bytes({0x79, 0x31, 0, 0, 0x79});
        QTest::newRow("get id") << Command(0x02) << Bytes({0x79, 1, 0x04, 0x17, 0x79});
        QTest::newRow("command without its complement") << Bytes({0x00, 0x00}) << QByteArray(1, Nack);
        QTest::newRow("a second sync byte is no command") << Bytes({0x7F, 0x7F}) << QByteArray(1, Nack);
        QTest::newRow("write protect is not served") << Command(0x63) << QByteArray(1, Nack);
        QTest::newRow("the old erase is not served") << Command(0x43) << QByteArray(1, Nack);
    }
    void answersAboutItself()
    {
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, answer);
        QCOMPARE(Send(sent), answer);
    }

    void writtenBytesReadBack()
    {
        // Flash has to be erased before it can be written. Pages are 128 bytes here, so page 2
        // covers offsets 256 to 383.
        QCOMPARE(Send(Command(0x44) + ErasePages({2})), QByteArray(2, Ack));
        const QByteArray data = "\x01\x02\x03\x04\x05\x06\x07\x08";
        const TStm32BootLoader::TrReply written =
            loader->Feed(Command(0x31) + Address(Flash + 256) + WriteFrame(data));
        QCOMPARE(written.bytes, QByteArray(3, Ack));
        QVERIFY(written.flashChanged);
        // Count 11 asks for 12 bytes, and 0xF4 is its complement. From offset 254 these are two
        // untouched bytes of page 1, the eight written ones and two erased ones.
        QCOMPARE(Send(Command(0x11) + Address(Flash + 254) + Bytes({11, 0xF4})),
                 QByteArray(3, Ack) + QByteArray(2, char(0xA5)) + data + QByteArray(2, '\0'));
        QCOMPARE(loader->Flash().mid(256 + 8, 120), QByteArray(120, '\0'));
        QCOMPARE(loader->Flash().mid(384, 1), QByteArray(1, char(0xA5)));
    }

    void refusesWhatFlashCannotDo_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("answer");
        const QByteArray word = "abcd";
        QTest::newRow("write over unerased flash")
            << Command(0x31) + Address(Flash) + WriteFrame(word) << QByteArray(2, Ack) + Nack;
        QTest::newRow("write with a bad checksum")
            << Command(0x31) + Address(0x20000000) + WriteFrame(word).chopped(1) + 'x'
            << QByteArray(2, Ack) + Nack;
        QTest::newRow("address with a bad checksum")
            << Command(0x11) + Address(Flash).chopped(1) + 'x' << QByteArray(1, Ack) + Nack;
        QTest::newRow("address outside flash and RAM")
            << Command(0x11) + Address(0x00008000) << QByteArray(1, Ack) + Nack;
        QTest::newRow("read past the end of flash")
            << Command(0x11) + Address(Flash + 0xFFF0) + Bytes({31, 0xE0}) << QByteArray(2, Ack) + Nack;
        QTest::newRow("read length without its complement")
            << Command(0x11) + Address(Flash) + Bytes({15, 15}) << QByteArray(2, Ack) + Nack;
        // Page 1 exists and 512 does not. The frame is refused as a whole, so page 1 must stay as
        // it was.
        QTest::newRow("erase of a page past the end")
            << Command(0x44) + ErasePages({1, 512}) << QByteArray(1, Ack) + Nack;
        // 0xFFFE in place of a count is a special erase code. 0xFF ^ 0xFE = 0x01 makes the
        // checksum right, so the code itself is what gets refused.
        QTest::newRow("bank erase on a single-bank chip")
            << Command(0x44) + Bytes({0xFF, 0xFE, 0x01}) << QByteArray(1, Ack) + Nack;
        QTest::newRow("run from outside flash and RAM")
            << Command(0x21) + Address(0x00008000) << QByteArray(1, Ack) + Nack;
    }
    void refusesWhatFlashCannotDo()
    {
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, answer);
        const QByteArray before = loader->Flash();
        QCOMPARE(Send(sent), answer);
        QCOMPARE(loader->Flash(), before);
        // Still listening for the next command.
        QCOMPARE(Send(Command(0x02)), Bytes({0x79, 1, 0x04, 0x17, 0x79}));
    }

    void erasesExactlyThePagesNamed()
    {
        QCOMPARE(Send(Command(0x44) + ErasePages({0, 3})), QByteArray(2, Ack));
        const QByteArray flash = loader->Flash();
        QCOMPARE(flash.left(128), QByteArray(128, '\0'));
        QCOMPARE(flash.mid(128, 256), QByteArray(256, char(0xA5)));
        QCOMPARE(flash.mid(384, 128), QByteArray(128, '\0'));
        QCOMPARE(flash.mid(512, 1), QByteArray(1, char(0xA5)));

        // 0xFFFF in place of a count erases the whole flash; no page list follows, just the XOR
        // 0x00.
        QCOMPARE(Send(Command(0x44) + Bytes({0xFF, 0xFF, 0x00})), QByteArray(2, Ack));
        QCOMPARE(loader->Flash(), QByteArray(chip.flashSize, '\0'));
    }

    void runningFirmwareIgnoresTheLine()
    {
        const TStm32BootLoader::TrReply go = loader->Feed(Command(0x21) + Address(Flash));
        QCOMPARE(go.bytes, QByteArray(2, Ack));
        QCOMPARE(go.runFrom, std::optional<quint32>(Flash));
        QVERIFY(loader->IsRunning());
        // Once the firmware runs, even a sync byte followed by a proper command gets no answer.
        QCOMPARE(Send("\x7F" + Command(0x00)), QByteArray());
    }

    void framesMayArriveByteByByte()
    {
        const QByteArray sent = Command(0x44) + ErasePages({0}) + Command(0x31) + Address(Flash) +
                                WriteFrame("wxyz") + Command(0x11) + Address(Flash) + Bytes({3, 0xFC});
        QByteArray answer;
        for (char byte : sent)
            answer += Send(QByteArray(1, byte));
        // Eight Acks: two for the erase, three for the write and three for the read, whose data
        // comes last.
        QCOMPARE(answer, QByteArray(8, Ack) + "wxyz");
    }
};

QTEST_APPLESS_MAIN(TestStm32BootLoader)
#include "tst_Stm32BootLoader.moc"
