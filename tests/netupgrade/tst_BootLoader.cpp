// The simulated boot loader's protocol side: which wake-up it obeys, the request it sends, which
// reply it takes, and how it fetches its image.
#include "bootloader.h"
#include "bootp.h"
#include "uTftpPacket.h"

#include <QtTest>

namespace {

const QByteArray Mac = QByteArray::fromHex("0A1B2C3D4E5F");

// The smallest configuration the tests need; each test changes its own copy before handing it to
// Woken().
TBootLoader::TConfig Config()
{
    TBootLoader::TConfig config;
    config.Mac = Mac;
    return config;
}

QByteArray WakeUp(const QByteArray& AMac)
{
    // 6 bytes of AA and four times the 6-byte MAC make 30 bytes.
    return QByteArray(6, char(0xAA)) + AMac + AMac + AMac + AMac;
}

// Brings a loader to the state where it asks for an address. The wake-up carries the fixed Mac, so
// a configuration with another Mac would leave it running.
TBootLoader Woken(const TBootLoader::TConfig& AConfig = Config())
{
    TBootLoader loader(AConfig);
    loader.WakeUp(WakeUp(Mac));
    return loader;
}

} // namespace

class TestBootLoader : public QObject
{
    Q_OBJECT
private slots:
    void obeysOnlyItsOwnWakeUp_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("woken");
        QTest::newRow("its MAC") << WakeUp(Mac) << true;
        QTest::newRow("another MAC") << WakeUp(QByteArray::fromHex("112233445566")) << false;
        // One byte short of the full 30, with all that is there correct.
        QTest::newRow("29 bytes") << WakeUp(Mac).left(29) << false;
        // Length and MACs are right, so the preamble alone must cause the refusal.
        QTest::newRow("no AA preamble") << QByteArray(6, '\0') + Mac.repeated(4) << false;
    }
    void obeysOnlyItsOwnWakeUp()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(bool, woken);
        TBootLoader loader(Config());
        QCOMPARE(loader.WakeUp(datagram), woken);
        // A refused datagram must also leave the state alone, not just return false.
        QCOMPARE(loader.State(), woken ? TBootLoader::bsAskingAddress : TBootLoader::bsRunning);
    }

    void requestIsOneTheServerAccepts()
    {
        TBootLoader::TConfig config = Config();
        // The MAC inside the request may differ from the one the loader wakes to; the wake-up
        // still uses Mac.
        config.RequestMac = QByteArray::fromHex("112233445566");
        config.Tag = "TRV7";
        // The server's own intake check is the judge here, so loader and server cannot drift apart
        // in what they call a valid request.
        const auto request = AcceptBootpRequest(Woken(config).BootpRequest());
        QVERIFY(request);
        QCOMPARE(request->MacText(), QStringLiteral("112233445566"));
        QCOMPARE(request->Tag(), QByteArray("TRV7"));
    }

    void takesOnlyTheReplyToItsRequest()
    {
        TBootLoader loader = Woken();
        const TBootpPacket request = *AcceptBootpRequest(loader.BootpRequest());
        TBootpPacket stranger = request;
        // Flipping the lowest bit gives a transaction ID that differs for certain, while the rest
        // of the reply stays right.
        stranger.ulXID ^= 1;
        QVERIFY(!loader.BootpReply(MakeBootpReply(stranger, "198.18.1.2", "198.18.1.1").ArrByte()));
        // The transaction ID matches here, so the loader has to look at more than that to refuse
        // it.
        QVERIFY(!loader.BootpReply(request.ArrByte())); // its own request, heard back
        QVERIFY(loader.BootpReply(MakeBootpReply(request, "198.18.1.2", "198.18.1.1").ArrByte()));
        QCOMPARE(loader.YourIp(), QStringLiteral("198.18.1.2"));
        QCOMPARE(loader.ServerIp(), QStringLiteral("198.18.1.1"));
        // Only after an accepted reply does the loader know whom to ask; the parsed request must
        // name binary mode.
        QCOMPARE(ParseTftpRequest(loader.ReadRequest())->Mode, QStringLiteral("octet"));
    }

    void fetchesBlocksInOrder()
    {
        TBootLoader loader = Woken();
        loader.BootpReply(
            MakeBootpReply(*AcceptBootpRequest(loader.BootpRequest()), "198.18.1.2", "198.18.1.1").ArrByte());
        // A block of exactly 512 bytes says that more will follow.
        const QByteArray first(512, 'a');
        QCOMPARE(loader.TftpDatagram(TftpDataPacket(1, first)), TftpAckPacket(1));
        // The repeat is acknowledged again but not stored twice; the image check at the end would
        // show a doubled block.
        QCOMPARE(loader.TftpDatagram(TftpDataPacket(1, first)), TftpAckPacket(1)); // our ACK was lost
        // Block 3 while block 2 is due gets an empty answer and adds nothing to the image.
        QCOMPARE(loader.TftpDatagram(TftpDataPacket(3, "c")), QByteArray());
        // 2 bytes are fewer than 512, which marks the last block and ends the transfer.
        QCOMPARE(loader.TftpDatagram(TftpDataPacket(2, "bb")), TftpAckPacket(2));
        QCOMPARE(loader.State(), TBootLoader::bsDone);
        // 512 + 2 = 514 bytes: neither the repeated block 1 nor the early block 3 left a trace.
        QCOMPARE(loader.Image(), first + "bb");
    }

    void neverAckSwitchAndServerErrors()
    {
        TBootLoader::TConfig config = Config();
        // Everything up to the read request still works with this switch; only the acknowledgement
        // is withheld.
        config.NeverAck = true;
        TBootLoader silent = Woken(config);
        silent.BootpReply(
            MakeBootpReply(*AcceptBootpRequest(silent.BootpRequest()), "198.18.1.2", "198.18.1.1").ArrByte());
        QCOMPARE(silent.TftpDatagram(TftpDataPacket(1, QByteArray(512, 'a'))), QByteArray());

        TBootLoader refused = Woken();
        refused.BootpReply(
            MakeBootpReply(*AcceptBootpRequest(refused.BootpRequest()), "198.18.1.2", "198.18.1.1")
                .ArrByte());
        // An error packet ends the transfer for good; its code, 1 for a file not found, and its
        // text both go into Failure().
        refused.TftpDatagram(TftpErrorPacket(ecFileNotFound, "File not found"));
        QCOMPARE(refused.State(), TBootLoader::bsFailed);
        QCOMPARE(refused.Failure(), QStringLiteral("server error 1: File not found"));
    }
};

QTEST_GUILESS_MAIN(TestBootLoader)
#include "tst_BootLoader.moc"
