/*
 * Drives a group of simulated network modules by handing datagrams straight to Receive, with no
 * socket involved. The destination address and the subnets of the receiving interface decide which
 * modules are meant; the exact search word yields an identity line, and other text is treated as
 * an AT command. Replies come back as a list holding module index, bytes and pause. A TNetModules
 * object keeps its settings between calls, so the order of Receive calls within a test matters.
 */
#include "NetModules.h"

#include <QTest>

namespace {

const TNetModules::TSubnets Loopback{{QHostAddress("127.0.0.1"), 8}};
const TNetModules::TSubnets TestNet{{QHostAddress("198.18.0.1"), 15}};

} // namespace

class TestNetModules : public QObject
{
    Q_OBJECT

    static QList<QByteArray> texts(const QList<TOutDatagram>& AOut)
    {
        QList<QByteArray> result;
        for (const TOutDatagram& datagram : AOut)
            result << datagram.bytes;
        return result;
    }

private slots:
    void macCountsUpFromOne_data();
    void macCountsUpFromOne();
    void searchReplyText_data();
    void searchReplyText();
    void recipients_data();
    void recipients();
    void searchWordGetsTheSearchReply();
    void searchWordMustMatchExactly();
    void atTextGoesToTheAddressedModuleOnly();
    void restartReportsTheChangedModule();
    void aRefusingModuleRefusesOnlyItsWords();
    void lateRepliesCarryTheirPause();
};

void TestNetModules::macCountsUpFromOne_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("mac");
    QTest::newRow("first") << 0 << "02AABB000001";
    QTest::newRow("tenth, hexadecimal") << 9 << "02AABB00000A";
    // Index 255 is module number 256, hexadecimal 100, so the count carries into the next byte.
    QTest::newRow("256th") << 255 << "02AABB000100";
}

void TestNetModules::macCountsUpFromOne()
{
    QFETCH(int, index);
    QFETCH(QString, mac);
    QCOMPARE(NetModuleMac(index), mac);
}

void TestNetModules::searchReplyText_data()
{
    QTest::addColumn<bool>("nameWithSpace");
    QTest::addColumn<bool>("quotedName");
    QTest::addColumn<bool>("swapNameMac");
    QTest::addColumn<bool>("badIp");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("plain") << false << false << false << false
                           << QByteArray("198.18.0.7,02AABB000003,Tarvo-LoRa-003,V1.0.2");
    QTest::newRow("name with a space")
        << true << false << false << false << QByteArray("198.18.0.7,02AABB000003,Tarvo-LoRa 003,V1.0.2");
    // Quoting brings the space with it: the last hyphen becomes a blank even though nameWithSpace
    // is false.
    QTest::newRow("quoted name") << false << true << false << false
                                 << QByteArray("198.18.0.7,02AABB000003,\"Tarvo-LoRa 003\",V1.0.2");
    QTest::newRow("name before MAC") << false << false << true << false
                                     << QByteArray("198.18.0.7,Tarvo-LoRa-003,02AABB000003,V1.0.2");
    // The last octet is raised by 256, 7 + 256 = 263, which no IPv4 address can hold.
    QTest::newRow("bad IP") << false << false << false << true
                            << QByteArray("198.18.0.263,02AABB000003,Tarvo-LoRa-003,V1.0.2");
}

void TestNetModules::searchReplyText()
{
    QFETCH(bool, nameWithSpace);
    QFETCH(bool, quotedName);
    QFETCH(bool, swapNameMac);
    QFETCH(bool, badIp);
    QFETCH(QByteArray, text);

    TMisbehaviour mis;
    mis.nameWithSpace = nameWithSpace;
    mis.quotedName = quotedName;
    mis.swapNameMac = swapNameMac;
    mis.badIp = badIp;
    const TNetIdentity identity{"198.18.0.7", "02AABB000003", "Tarvo-LoRa-003", "V1.0.2"};
    QCOMPARE(SearchReplyText(identity, mis), text);
}

void TestNetModules::recipients_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<TNetModules::TSubnets>("subnets");
    QTest::addColumn<QList<int>>("recipients");

    // Modules: 0 and 1 on loopback, 2 and 3 on the test network.
    QTest::newRow("own address") << "127.0.0.3" << Loopback << QList<int>{1};
    QTest::newRow("own address, whatever the interface") << "198.18.5.1" << Loopback << QList<int>{3};
    QTest::newRow("limited broadcast on loopback") << "255.255.255.255" << Loopback << QList<int>{0, 1};
    QTest::newRow("limited broadcast on the test network")
        << "255.255.255.255" << TestNet << QList<int>{2, 3};
    QTest::newRow("subnet broadcast") << "198.19.255.255" << TestNet << QList<int>{2, 3};
    // With no subnets known the filter is dropped, and the broadcast reaches all four modules
    // rather than none.
    QTest::newRow("broadcast, interface unknown")
        << "255.255.255.255" << TNetModules::TSubnets{} << QList<int>{0, 1, 2, 3};
    QTest::newRow("another host's address") << "127.0.0.1" << Loopback << QList<int>{};
    QTest::newRow("broadcast of another subnet") << "10.255.255.255" << TestNet << QList<int>{};
}

void TestNetModules::recipients()
{
    QFETCH(QString, destination);
    QFETCH(TNetModules::TSubnets, subnets);
    QFETCH(QList<int>, recipients);

    // Positions in the address list are the module indexes used in the expected lists. The
    // remaining arguments are search word, name, version and misbehaviour, which the rows do not
    // vary.
    const TNetModules modules({"127.0.0.2", "127.0.0.3", "198.18.0.9", "198.18.5.1"}, "W", "M", "V1", {});
    QCOMPARE(modules.Recipients(QHostAddress(destination), subnets), recipients);
}

void TestNetModules::searchWordGetsTheSearchReply()
{
    TNetModules modules({"127.0.0.2", "127.0.0.3"}, "TARVO-SRCH", "Tarvo-LoRa", "V2.0", {});
    const QList<TOutDatagram> out = modules.Receive("TARVO-SRCH", QHostAddress::Broadcast, Loopback);
    // Replies follow the address list. The name given to the constructor gets a three-digit number
    // counted from 1, in step with the number at the end of the MAC.
    QCOMPARE(texts(out), (QList<QByteArray>{"127.0.0.2,02AABB000001,Tarvo-LoRa-001,V2.0",
                                            "127.0.0.3,02AABB000002,Tarvo-LoRa-002,V2.0"}));
    QCOMPARE(out[0].module, 0);
    QCOMPARE(out[1].module, 1);
}

void TestNetModules::searchWordMustMatchExactly()
{
    TNetModules modules({"127.0.0.2"}, "TARVO-SRCH", "Tarvo-LoRa", "V2.0", {});
    // The comparison heeds case and line ends. A near miss is not dropped: it is handled as a
    // command and earns ERR:-1, so the sender still gets an answer.
    QCOMPARE(texts(modules.Receive("tarvo-srch", QHostAddress("127.0.0.2"), Loopback)),
             QList<QByteArray>{"\r\nERR:-1\r\n"});
    QCOMPARE(texts(modules.Receive("TARVO-SRCH\r\n", QHostAddress("127.0.0.2"), Loopback)),
             QList<QByteArray>{"\r\nERR:-1\r\n"});
}

void TestNetModules::atTextGoesToTheAddressedModuleOnly()
{
    TNetModules modules({"127.0.0.2", "127.0.0.3"}, "W", "M", "V1", {});
    QCOMPARE(texts(modules.Receive("AT+CH=7\r\n", QHostAddress("127.0.0.3"), Loopback)),
             QList<QByteArray>{"\r\nOK\r\n"});
    QCOMPARE(texts(modules.Receive("AT+CH\r\n", QHostAddress("127.0.0.3"), Loopback)),
             QList<QByteArray>{"\r\n+CH:7\r\n\r\nOK\r\n"});
    QCOMPARE(texts(modules.Receive("AT+CH\r\n", QHostAddress("127.0.0.2"), Loopback)),
             QList<QByteArray>{"\r\n+CH:20\r\n\r\nOK\r\n"});
    // The reported value is the last eight digits of the module's MAC: 02AABB000002 gives
    // BB000002.
    QCOMPARE(texts(modules.Receive("AT+NID\r\n", QHostAddress("127.0.0.3"), Loopback)),
             QList<QByteArray>{"\r\n+NID:BB000002\r\n\r\nOK\r\n"});
}

void TestNetModules::restartReportsTheChangedModule()
{
    TNetModules modules({"127.0.0.2", "127.0.0.3"}, "W", "M", "V1", {});
    QList<int> changed;
    modules.Receive("AT+PWR=11\r\n", QHostAddress("127.0.0.3"), Loopback, &changed);
    // Setting a value leaves it pending, so no module is reported yet; AT+Z below applies it and
    // puts index 1 into the list.
    QCOMPARE(changed, QList<int>{});
    modules.Receive("AT+Z\r\n", QHostAddress("127.0.0.3"), Loopback, &changed);
    QCOMPARE(changed, QList<int>{1});
    QCOMPARE(modules.Module(1).state.Applied().value("PWR"), QString("11"));
}

void TestNetModules::aRefusingModuleRefusesOnlyItsWords()
{
    TMisbehaviour mis;
    // The key is the zero-based index, so 1 is the module at 127.0.0.3. Its refusal answers ERR:-4
    // and leaves CH at the factory 20, as the last read shows.
    mis.moduleRefusals[1] = QStringList{"CH"};
    TNetModules modules({"127.0.0.2", "127.0.0.3"}, "W", "M", "V1", mis);
    QCOMPARE(texts(modules.Receive("AT+CH=7\r\n", QHostAddress("127.0.0.3"), Loopback)),
             QList<QByteArray>{"\r\nERR:-4\r\n"});
    QCOMPARE(texts(modules.Receive("AT+PWR=11\r\n", QHostAddress("127.0.0.3"), Loopback)),
             QList<QByteArray>{"\r\nOK\r\n"});
    QCOMPARE(texts(modules.Receive("AT+CH=7\r\n", QHostAddress("127.0.0.2"), Loopback)),
             QList<QByteArray>{"\r\nOK\r\n"});
    // A refused word is still read.
    QCOMPARE(texts(modules.Receive("AT+CH\r\n", QHostAddress("127.0.0.3"), Loopback)),
             QList<QByteArray>{"\r\n+CH:20\r\n\r\nOK\r\n"});
}

void TestNetModules::lateRepliesCarryTheirPause()
{
    TMisbehaviour mis;
    mis.lateMs = 250;
    mis.echo = true;
    TNetModules modules({"127.0.0.2"}, "W", "M", "V1", mis);
    QList<TOutDatagram> out = modules.Receive("W", QHostAddress("127.0.0.2"), Loopback);
    // The search reply has no echo in front of it even with echo on; one datagram comes back and
    // it carries the pause.
    QCOMPARE(out.size(), 1);
    QCOMPARE(out[0].pauseMs, 250);
    out = modules.Receive("AT\r\n", QHostAddress("127.0.0.2"), Loopback);
    QCOMPARE(texts(out), (QList<QByteArray>{"AT\r\n", "\r\nOK\r\n"}));
    // The echo goes out at once as its own datagram, and the pause falls on the real answer.
    QCOMPARE(out[0].pauseMs, 0);
    QCOMPARE(out[1].pauseMs, 250);
}

QTEST_APPLESS_MAIN(TestNetModules)
#include "tst_NetModules.moc"
