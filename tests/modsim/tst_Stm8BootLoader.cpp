// The simulated STM8 boot loader against byte sequences written out from the boot loader's manual,
// so that the loader's tests against it do not merely agree with themselves.
#include "Stm8BootLoader.h"

#include <QTest>

namespace {

// Takes ints because values above 0x7F, such as 0xFF, would be a narrowing error in a list of
// signed chars; the cast keeps the low eight bits.
QByteArray Bytes(std::initializer_list<int> AValues)
{
    QByteArray bytes;
    for (int value : AValues)
        bytes += char(value);
    return bytes;
}

// The loader must receive this byte before any command, so each test feeds it first to a new
// loader.
const QByteArray Synced = Bytes({0x7F});

} // namespace

class TestStm8BootLoader : public QObject
{
    Q_OBJECT

private slots:
    void answersAsTheManualSays_data()
    {
        QTest::addColumn<QByteArray>("sent"); // after the sync byte
        QTest::addColumn<QByteArray>("answer");
        // The 0x05 after the ACK is the number of bytes to follow less one: the version 0x10 and
        // five command codes make six.
        QTest::newRow("get: version 1.0 and the five commands")
            << Bytes({0x00, 0xFF}) << Bytes({0x79, 0x05, 0x10, 0x00, 0x11, 0x21, 0x31, 0x43, 0x79});
        // The address is followed by the XOR of its four bytes, here 0x80. The count 0x01 means
        // two bytes and is followed by its complement 0xFE. Command, address and count are each
        // acknowledged before the data.
        QTest::newRow("read two bytes at 0x8000")
            << Bytes({0x11, 0xEE, 0x00, 0x00, 0x80, 0x00, 0x80, 0x01, 0xFE})
            << Bytes({0x79, 0x79, 0x79, 0xAB, 0xCD});
        // The last byte is the XOR of count and data: 0x01 ^ 0x12 ^ 0x34 = 0x27.
        QTest::newRow("write two bytes at 0x8100")
            << Bytes({0x31, 0xCE, 0x00, 0x00, 0x81, 0x00, 0x81, 0x01, 0x12, 0x34, 0x27})
            << Bytes({0x79, 0x79, 0x79});
        QTest::newRow("write frame with a bad checksum")
            << Bytes({0x31, 0xCE, 0x00, 0x00, 0x81, 0x00, 0x81, 0x01, 0x12, 0x34, 0x00})
            << Bytes({0x79, 0x79, 0x1F});
        QTest::newRow("address checksum wrong")
            << Bytes({0x11, 0xEE, 0x00, 0x00, 0x80, 0x00, 0x00}) << Bytes({0x79, 0x1F});
        // The checksum 0x01 is right for 0x00010000, so the NACK can come only from the address
        // itself.
        QTest::newRow("address outside every memory")
            << Bytes({0x11, 0xEE, 0x00, 0x01, 0x00, 0x00, 0x01}) << Bytes({0x79, 0x1F});
        QTest::newRow("command without its complement") << Bytes({0x11, 0x11}) << Bytes({0x1F});
        // Count 0x01 means two sectors, and 0x01 ^ 0x00 ^ 0x1F gives the checksum 0x1E.
        QTest::newRow("erase sectors 0 and 31")
            << Bytes({0x43, 0xBC, 0x01, 0x00, 0x1F, 0x1E}) << Bytes({0x79, 0x79});
        // 32 KB in sectors of 1 KB are numbered 0 to 31, so 0x20 is the first one outside.
        QTest::newRow("erase a sector past the flash")
            << Bytes({0x43, 0xBC, 0x00, 0x20, 0x20}) << Bytes({0x79, 0x1F});
        // 0xFF in place of a count, with its complement 0x00, asks for the whole flash.
        QTest::newRow("erase everything") << Bytes({0x43, 0xBC, 0xFF, 0x00}) << Bytes({0x79, 0x79});
    }
    void answersAsTheManualSays()
    {
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, answer);
        // The first two bytes differ from the filling, so the read row proves that 0x8000 maps to
        // offset 0.
        QByteArray flash(32 * 1024, char(0x5A));
        flash[0] = char(0xAB);
        flash[1] = char(0xCD);
        TStm8BootLoader loader({}, flash);
        QCOMPARE(loader.Feed(Synced).Bytes(), Bytes({0x79}));
        // Byte by byte, as the line delivers them.
        QByteArray got;
        for (char byte : sent)
            got += loader.Feed(QByteArray(1, byte)).Bytes();
        QCOMPARE(got, answer);
    }

    // The ACK of a flash change comes after the chip's programming time.
    void flashTakesItsTime()
    {
        TStm8BootLoader loader({}, QByteArray(32 * 1024, '\0'));
        loader.Feed(Synced);
        const auto erase = loader.Feed(Bytes({0x43, 0xBC, 0x00, 0x01, 0x01}));
        // One sector: eight blocks of 3 ms.
        QCOMPARE(erase.pieces.last().pauseMs, 24);
        // A one-byte write to 0x8400, the start of the sector just erased; the checksum of count
        // 0x00 and data 0x55 is 0x55.
        const auto onErased =
            loader.Feed(Bytes({0x31, 0xCE, 0x00, 0x00, 0x84, 0x00, 0x84, 0x00, 0x55, 0x55}));
        QCOMPARE(onErased.pieces.last().pauseMs, 3);
        // The same address now holds 0x55 and is no longer erased, which doubles the time to 6 ms.
        const auto onWritten =
            loader.Feed(Bytes({0x31, 0xCE, 0x00, 0x00, 0x84, 0x00, 0x84, 0x00, 0x66, 0x66}));
        QCOMPARE(onWritten.pieces.last().pauseMs, 6);
        // The flash starts at 0x8000, so 0x8400 is offset 0x400.
        QCOMPARE(loader.Flash().at(0x400), char(0x66));
    }

    void misbehavesAsAsked()
    {
        TrStm8Chip protectedChip;
        protectedChip.readProtected = true;
        TStm8BootLoader refusing(protectedChip, {});
        refusing.Feed(Synced);
        // Read is refused at the command itself, before an address is sent, while Get is still
        // answered.
        QCOMPARE(refusing.Feed(Bytes({0x11, 0xEE})).Bytes(), Bytes({0x1F}));
        QCOMPARE(refusing.Feed(Bytes({0x00, 0xFF})).Bytes().left(1), Bytes({0x79}));

        TrStm8Chip stm32;
        stm32.answersAsStm32 = true;
        TStm8BootLoader other(stm32, {});
        other.Feed(Synced);
        QCOMPARE(other.Feed(Bytes({0x00, 0xFF})).Bytes().left(4), Bytes({0x79, 0x0B, 0x31, 0x00}));

        TrStm8Chip nacking;
        // Writes are counted from 1: the second is refused at its data frame, and the third passes
        // again.
        nacking.nackWriteFrom = 2;
        TStm8BootLoader once(nacking, {});
        once.Feed(Synced);
        const QByteArray write = Bytes({0x31, 0xCE, 0x00, 0x00, 0x80, 0x00, 0x80, 0x00, 0x01, 0x01});
        QCOMPARE(once.Feed(write).Bytes(), Bytes({0x79, 0x79, 0x79}));
        QCOMPARE(once.Feed(write).Bytes(), Bytes({0x79, 0x79, 0x1F}));
        QCOMPARE(once.Feed(write).Bytes(), Bytes({0x79, 0x79, 0x79}));
    }
};

QTEST_GUILESS_MAIN(TestStm8BootLoader)
#include "tst_Stm8BootLoader.moc"
