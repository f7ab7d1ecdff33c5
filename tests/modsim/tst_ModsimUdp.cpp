// The real tarvo-modsim program playing network modules: on loopback addresses, which every Linux
// machine has, and inside a network namespace behind veth pairs, where a search is a true broadcast.
#include "SimulatorProcess.h"
#include "SkipWithoutTestLan.h"
#include "TestLan.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QProcess>
#include <QUdpSocket>
#include <QtTest>
#include <memory>
#include <unistd.h>

namespace {

// One reply as the tool sees it. Keeping the sender beside the text lets a test prove which module
// answered.
struct Heard
{
    QString from; // address:port
    QByteArray text;
    // Orders by sender text alone, so two replies from the same sender have no defined order
    // between them.
    bool operator<(const Heard& other) const { return from < other.from; }
    bool operator==(const Heard& other) const { return from == other.from && text == other.text; }
};

} // namespace

namespace QTest {
// Used by QCOMPARE to print a mismatch. Percent-encoding makes control characters visible, so CR
// LF shows as %0D%0A. The result comes from qstrdup because Qt Test releases it with delete[].
template <> char* toString(const Heard& AHeard)
{
    return qstrdup(
        qPrintable(AHeard.from + " " + QString::fromLatin1(AHeard.text.toPercentEncoding(" ,:+\""))));
}
} // namespace QTest

class TestModsimUdp : public QObject
{
    Q_OBJECT

    QString folder;
    std::unique_ptr<SimulatorProcess> simulator;
    std::unique_ptr<QUdpSocket> tool;
    // Parallel test runs must not share a port.
    const quint16 port = quint16(20000 + getpid() % 20000);

    // Starts the simulator (through APrefix, e.g. "ip netns exec NS") and waits for its
    // AiModules "UDP" lines.
    bool startSimulator(const QStringList& AArguments, int AiModules, const QStringList& APrefix = {})
    {
        simulator = std::make_unique<SimulatorProcess>();
        // The lines are awaited only if the program started. Waiting for one line per module makes
        // sure that all of them are up before the first datagram is sent.
        return simulator->Start(SimulatorProcess::BuiltProgram(QStringLiteral("tarvo-modsim")),
                                QStringList{"--udp-port", QString::number(port)} + AArguments, APrefix) &&
               simulator->AwaitLines("UDP ", AiModules);
    }

    // Every datagram heard within AiMs, sorted by sender.
    QList<Heard> send(const QByteArray& AText, const QString& AsTo, int AiMs = 500)
    {
        tool->writeDatagram(AText, QHostAddress(AsTo), port);
        QList<Heard> heard;
        QElapsedTimer clock;
        clock.start();
        // Listens for the whole time even after a reply, because a broadcast may bring several.
        // This also exposes an unexpected extra answer.
        while (clock.elapsed() < AiMs) {
            // Pending datagrams are checked first, as waitForReadyRead() waits for new ones to
            // arrive.
            if (!tool->hasPendingDatagrams() && !tool->waitForReadyRead(50))
                continue;
            const QNetworkDatagram datagram = tool->receiveDatagram();
            heard.append({datagram.senderAddress().toString() + ":" + QString::number(datagram.senderPort()),
                          datagram.data()});
        }
        // Modules answer in no fixed order, so sorting makes the list comparable with the expected
        // one.
        std::sort(heard.begin(), heard.end());
        return heard;
    }

    static QByteArray readFile(const QString& AsPath)
    {
        QFile file(AsPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The sender expected from a module: its own address and the shared UDP port.
    QString at(const QString& AsIp) const { return AsIp + ":" + QString::number(port); }

private slots:
    void init()
    {
        folder = QDir::currentPath() + "/" + QTest::currentTestFunction();
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }

    void cleanup()
    {
        // Safe to run twice, as resetting an empty pointer does nothing. The namespace test relies
        // on that.
        tool.reset();
        simulator.reset();
    }

    void loopbackModulesAnswerSearchAndAtText()
    {
        const QString states = folder + "/states";
        QVERIFY(
            startSimulator({"--udp-modules", "3", "--udp-base-ip", "127.0.0.2", "--state-dir", states}, 3));
        tool = std::make_unique<QUdpSocket>();
        // Port 0 lets the system choose a free one, because the modules already use the shared
        // port.
        QVERIFY(tool->bind(QHostAddress("127.0.0.1"), 0));

        QCOMPARE(send("TARVO-SRCH", "127.0.0.3"),
                 (QList<Heard>{{at("127.0.0.3"), "127.0.0.3,02AABB000002,Tarvo-LoRa-002,V1.0.2"}}));
        QCOMPARE(send("AT+VER\r\n", "127.0.0.2"),
                 (QList<Heard>{{at("127.0.0.2"), "\r\n+VER:V1.0.2\r\n\r\nOK\r\n"}}));
        QCOMPARE(send("AT+CH=9\r\n", "127.0.0.4"), (QList<Heard>{{at("127.0.0.4"), "\r\nOK\r\n"}}));
        QCOMPARE(send("AT+Z\r\n", "127.0.0.4"), (QList<Heard>{{at("127.0.0.4"), "\r\nOK\r\n"}}));
        QCOMPARE(send("AT+CH\r\n", "127.0.0.2"),
                 (QList<Heard>{{at("127.0.0.2"), "\r\n+CH:20\r\n\r\nOK\r\n"}}));

        QTRY_VERIFY(readFile(states + "/02AABB000003.state").contains("\nCH=9\n"));
        QVERIFY(readFile(states + "/02AABB000001.state").contains("\nCH=20\n"));
    }

    void subnetBroadcastOnLoopbackReachesEveryModule()
    {
        QVERIFY(startSimulator({"--udp-addr", "127.0.0.7", "--udp-addr", "127.0.0.9", "--quoted-name"}, 2));
        tool = std::make_unique<QUdpSocket>();
        QVERIFY(tool->bind(QHostAddress("127.0.0.1"), 0));
        QCOMPARE(send("TARVO-SRCH", "127.255.255.255"),
                 (QList<Heard>{{at("127.0.0.7"), "127.0.0.7,02AABB000001,\"Tarvo-LoRa 001\",V1.0.2"},
                               {at("127.0.0.9"), "127.0.0.9,02AABB000002,\"Tarvo-LoRa 002\",V1.0.2"}}));
    }

    void addressThatIsNotLocalIsRefusedAtStart()
    {
        QProcess refused;
        refused.start(SimulatorProcess::BuiltProgram(QStringLiteral("tarvo-modsim")),
                      {"--udp-addr", "192.0.2.1"});
        QVERIFY(refused.waitForFinished(5000));
        QCOMPARE(refused.exitCode(), 1);
        QVERIFY(refused.readAllStandardError().contains("192.0.2.1 is no local address"));
    }

    void broadcastInANamespaceReachesTheModulesOfThatLinkOnly()
    {
        SKIP_WITHOUT_TEST_LAN();
        // Two separate links: two modules on the first, one on the second. The third module runs
        // as well, and its absence from the replies is what the test proves.
        TestLan lan(
            {{"198.18.1.1/24", {"198.18.1.2/24", "198.18.1.3/24"}}, {"198.18.2.1/24", {"198.18.2.2/24"}}});
        QVERIFY2(lan.Error().isEmpty(), qPrintable(lan.Error()));
        QVERIFY(startSimulator({"--udp-addr", "198.18.1.2", "--udp-addr", "198.18.1.3", "--udp-addr",
                                "198.18.2.2", "--search-word", "findword"},
                               3, {"ip", "netns", "exec", lan.ModuleNs()}));
        // A Linux socket stays in the network namespace it was created in. Binding here therefore
        // keeps the socket on the tool's side even after the process returns to the host
        // namespace.
        QVERIFY(lan.EnterTool());
        tool = std::make_unique<QUdpSocket>();
        // The result is kept and checked after EnterHost(), because a QVERIFY failing here would
        // return with the process still in the tool's namespace.
        const bool bound = tool->bind(QHostAddress("198.18.1.1"), port);
        QVERIFY(lan.EnterHost());
        QVERIFY(bound);

        QCOMPARE(send("findword", "255.255.255.255"),
                 (QList<Heard>{{at("198.18.1.2"), "198.18.1.2,02AABB000001,Tarvo-LoRa-001,V1.0.2"},
                               {at("198.18.1.3"), "198.18.1.3,02AABB000002,Tarvo-LoRa-002,V1.0.2"}}));
        // The node id is the last eight digits of the hardware address: 02AABB000002 gives
        // BB000002.
        QCOMPARE(send("AT+NID\r\n", "198.18.1.3"),
                 (QList<Heard>{{at("198.18.1.3"), "\r\n+NID:BB000002\r\n\r\nOK\r\n"}}));
        // The local lan object is destroyed when this function returns, before Qt Test makes its
        // own call of cleanup().
        cleanup(); // the simulator goes before its namespace
    }
};

QTEST_GUILESS_MAIN(TestModsimUdp)
#include "tst_ModsimUdp.moc"
