// BOOTP intake and the reply a dialog builds, against bytes written out here.
#include "bootp.h"

#include <QtTest>

namespace {

// A boot loader's request: xid 12 34 56 78, MAC 0A 1B 2C 3D 4E 5F, tag "TRV1", a byte in the vendor area.
QByteArray Request()
{
    // Starts from zeros, so hop count, flags and all four address fields are 0 unless a test sets
    // them.
    QByteArray data(300, '\0');
    // Operation 1 is a request; the next two bytes say Ethernet with 6-byte addresses.
    data[0] = 1;
    data[1] = 1;
    data[2] = 6;
    data.replace(4, 4, QByteArray::fromHex("12345678"));
    data.replace(28, 6, QByteArray::fromHex("0A1B2C3D4E5F"));
    // The tag sits at offset 44, where BOOTP keeps the server host name.
    data.replace(44, 4, "TRV1");
    // The very last byte is not zero, so a reply that cuts or clears the tail fails the
    // comparison.
    data[299] = char(0x5A);
    return data;
}

} // namespace

class TestBootp : public QObject
{
    Q_OBJECT
private slots:
    void intake_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("accepted");
        const QByteArray good = Request();
        // Changes one byte of a good request, so each row below has a single reason to be refused.
        auto with = [&](int AOffset, char AValue) {
            QByteArray data = good;
            data[AOffset] = AValue;
            return data;
        };
        QTest::newRow("300-byte Ethernet request") << good << true;
        QTest::newRow("299 bytes") << good.left(299) << false;
        QTest::newRow("301 bytes") << good + '\0' << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("a reply") << with(0, 2) << false;
        QTest::newRow("hardware type 6") << with(1, 6) << false;
        QTest::newRow("address length 8") << with(2, 8) << false;
        QTest::newRow("one relay hop") << with(3, 1) << false;
        // Offsets 10 and 11 hold the flags. This row sets the highest bit and the next one the
        // lowest, so a check of only the broadcast bit would not pass both.
        QTest::newRow("broadcast flag") << with(10, char(0x80)) << false;
        QTest::newRow("low flag bit") << with(11, 1) << false;
    }
    void intake()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(bool, accepted);
        const auto packet = AcceptBootpRequest(datagram);
        QCOMPARE(packet.has_value(), accepted);
        // The optional is empty for a refused datagram and must not be read then.
        if (accepted) {
            QCOMPARE(packet->MacText(), QStringLiteral("0A1B2C3D4E5F"));
            QCOMPARE(packet->Tag(), QByteArray("TRV1"));
            // Turning the packet back into bytes must give the datagram unchanged, including bytes
            // that no accessor reads.
            QCOMPARE(packet->ArrByte(), datagram);
        }
    }

    void replyCarriesAddressesInNetworkOrderAndKeepsTheRest()
    {
        const QByteArray request = Request();
        const QByteArray reply =
            MakeBootpReply(*AcceptBootpRequest(request), "198.18.1.2", "198.18.1.1").ArrByte();
        QByteArray expected = request;
        expected[0] = 2;
        expected.replace(12, 12,
                         QByteArray::fromHex("C6120102"
                                             "C6120102"
                                             "C6120101"));
        // Compared as spaced hex, so a failure shows which byte differs.
        QCOMPARE(reply.toHex(' '), expected.toHex(' '));
    }
};

QTEST_GUILESS_MAIN(TestBootp)
#include "tst_Bootp.moc"
