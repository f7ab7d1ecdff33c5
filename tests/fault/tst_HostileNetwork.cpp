// The upgrade server and tarvo on a network shared with hostile hosts, in a test network: a forged
// error between two stations' transfer ports, a junk flood while a module waits for its upgrade,
// escape sequences in a requested file name and in a module's name, and a stranger at the module's
// address that fetches the image while the module's boot loader stays silent.
#include "CliRun.h"
#include "CliTestLan.h"
#include "FaultSupport.h"
#include "SkipWithoutTestLan.h"
#include "TestModules.h"
#include "uTftpServer.h"

#include <QBuffer>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QUdpSocket>
#include <QtTest>
#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

const QString StationA = QStringLiteral("198.18.1.1");
const QString StationB = QStringLiteral("198.18.2.1");
const QString ModuleIp = QStringLiteral("198.18.1.2");
const QString ModuleMac = QStringLiteral("0A1B2C3D4E77");
// The module whose boot loader never answers.
const QString SilentMac = QStringLiteral("0A1B2C3D4E78");
const QString SearchWord = QStringLiteral("find-hostile");

// Sends AData as a UDP datagram from AFrom:AFromPort, a source the sender does not own: what any
// host on the link can do.
bool SendForged(const QString& AFrom, quint16 AFromPort, const QString& ATo, quint16 AToPort,
                const QByteArray& AData)
{
    const int raw = socket(AF_INET, SOCK_RAW, IPPROTO_UDP);
    if (raw < 0)
        return false;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(QHostAddress(AFrom).toIPv4Address());
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(QHostAddress(ATo).toIPv4Address());
    QByteArray datagram(8, '\0');
    const quint16 header[4] = {htons(AFromPort), htons(AToPort), htons(quint16(8 + AData.size())), 0};
    memcpy(datagram.data(), header, sizeof header);
    datagram += AData;
    const bool sent = bind(raw, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
                      sendto(raw, datagram.constData(), size_t(datagram.size()), 0,
                             reinterpret_cast<sockaddr*>(&to), sizeof to) == datagram.size();
    close(raw);
    return sent;
}

// The UDP datagrams this thread's network namespace has sent so far.
qint64 UdpSent()
{
    QFile snmp(QStringLiteral("/proc/thread-self/net/snmp"));
    if (!snmp.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = snmp.readAll().split('\n');
    for (int i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].startsWith("Udp: InDatagrams")) {
            const QList<QByteArray> names = lines[i].split(' ');
            const QList<QByteArray> values = lines[i + 1].split(' ');
            return values.value(names.indexOf("OutDatagrams")).toLongLong();
        }
    return -1;
}

qint64 ResidentKiB(qint64 APid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(APid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpression rss(QStringLiteral("VmRSS:\\s+(\\d+)"));
    return rss.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

// A TFTP server of one station that serves whatever is asked, with a client that asked and then
// went silent, so that the station has a transfer port in use.
struct TStation
{
    explicit TStation(const QString& AAddress)
    {
        TTftpLimits limits;
        limits.MaxRetransmits = 20;
        Server.SetLimits(limits);
        Server.SetOnReadFile(
            [](const QString&, const TPeerInfo&, bool& AGrant, std::unique_ptr<QIODevice>& AStream) {
                auto buffer = std::make_unique<QBuffer>();
                buffer->setData(QByteArray(100000, 'f'));
                AGrant = buffer->open(QIODevice::ReadOnly);
                AStream = std::move(buffer);
            });
        Server.Bindings().SetAddresses({AAddress});
        Active = Server.Bindings().Activate(nullptr);
        Client.bind(QHostAddress(AAddress), 0);
        Client.writeDatagram(TftpRequestPacket(opRrq, QStringLiteral("fw.bin"), QStringLiteral("octet"), {}),
                             QHostAddress(AAddress), Server.Bindings().Binding(0).Port);
    }
    // The port the station's transfers are served from, once the first block came.
    quint16 TransferPort()
    {
        if (!FiTransferPort && Client.hasPendingDatagrams())
            FiTransferPort = quint16(Client.receiveDatagram().senderPort());
        return FiTransferPort;
    }

    TTftpServer Server{0};
    bool Active = false;
    QUdpSocket Client;

private:
    quint16 FiTransferPort = 0;
};

} // namespace

class TestHostileNetwork : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestLan> lan;
    QString folder;

    QString firmware() const
    {
        const QString path = folder + QStringLiteral("/fw.bin");
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write("TRV1" + QByteArray(200000, 'i'));
        return path;
    }
    QStringList upgrade(const QString& AsMac, const QStringList& AMore = {}) const
    {
        return QStringList{"upgrade",    "--mac",  AsMac,    "--ip",    ModuleIp,
                           "--local-ip", StationA, "--file", firmware()} +
               AMore;
    }
    // A slow one: each block is acknowledged after AAckDelayMs.
    bool startBootLoader(SimulatorProcess& AProcess, int AAckDelayMs)
    {
        return StartBootLoaders(*lan, AProcess,
                                {"--interface", "md0", "--ip", ModuleIp, "--mac", ModuleMac, "--timeout",
                                 "30", "--ack-delay", QString::number(AAckDelayMs)});
    }

private slots:
    void initTestCase()
    {
        SKIP_WITHOUT_TEST_LAN();
        folder = QDir::currentPath();
        lan = std::make_unique<TestLan>(QList<TestLan::Link>{
            {StationA + "/24", {ModuleIp + "/24", "198.18.1.3/24"}}, {StationB + "/24", {"198.18.2.2/24"}}});
        QVERIFY2(lan->Error().isEmpty(), qPrintable(lan->Error()));
        QVERIFY(lan->EnterTool());
    }
    void cleanupTestCase()
    {
        if (lan)
            lan->EnterHost();
        lan.reset();
    }

    void forgedErrorBetweenTwoStationsStartsNoExchange()
    {
        TStation a(StationA);
        TStation b(StationB);
        QVERIFY(a.Active && b.Active);
        QTRY_VERIFY(a.TransferPort() && b.TransferPort());
        const qint64 before = UdpSent();
        QVERIFY(SendForged(StationB, b.TransferPort(), StationA, a.TransferPort(),
                           TftpErrorPacket(ecUnknownTid, QStringLiteral("Unknown transfer ID"))));
        QTest::qWait(1000);
        // The two silent clients' resends, and nothing else.
        const qint64 sent = UdpSent() - before;
        QVERIFY2(sent <= 10, qPrintable(QStringLiteral("%1 datagrams in a second").arg(sent)));
        QCOMPARE(a.Server.RunningTransfers(), 1);
        QCOMPARE(b.Server.RunningTransfers(), 1);
    }

    void junkFloodDuringAnUpgradeLeavesTarvoSmallAndTheUpgradeWhole()
    {
        // 400 blocks, 15 ms each: both floods fall inside the transfer.
        SimulatorProcess loader;
        QVERIFY(startBootLoader(loader, 15));
        QProcess tarvo;
        tarvo.start(QStringLiteral(TARVO_BIN_DIR "/tarvo"), upgrade(ModuleMac));
        QVERIFY(tarvo.waitForStarted());
        // Under way first: a flood on the request port may drop the module's one read request.
        QByteArray steps;
        QVERIFY(QTest::qWaitFor(
            [&] {
                steps += tarvo.readAllStandardError();
                return steps.contains("3. Transfer the file");
            },
            10000));
        QVERIFY(lan->EnterModules());
        QUdpSocket junk;
        QVERIFY(junk.bind(QHostAddress(QStringLiteral("198.18.1.3")), 0));
        const QByteArray datagram(500, 'j');
        // Up to 50,000 datagrams to ports 67 and 69 within 1.5 s.
        const auto flood = [&] {
            QElapsedTimer elapsed;
            elapsed.start();
            int sent = 0;
            for (; sent < 50000 && elapsed.elapsed() < 1500; ++sent) {
                junk.writeDatagram(datagram, QHostAddress(StationA), sent % 2 ? 67 : 69);
                if (sent % 100 == 0)
                    QThread::usleep(500);
            }
            return sent;
        };
        // The first flood warms the allocator's caches; kept datagrams would grow tarvo as much again
        // in the second.
        flood();
        const qint64 afterFirstKiB = ResidentKiB(tarvo.processId());
        const int sent = flood();
        const qint64 grownKiB = ResidentKiB(tarvo.processId()) - afterFirstKiB;
        QVERIFY(lan->EnterTool());
        QCOMPARE(tarvo.state(), QProcess::Running);
        qInfo("tarvo grew by %lld KiB under %d more junk datagrams", grownKiB, sent);
        QVERIFY2(grownKiB < 4 * 1024, qPrintable(QString::number(grownKiB)));
        QVERIFY2(tarvo.waitForFinished(30000), steps + tarvo.readAllStandardError());
        QVERIFY2(tarvo.exitCode() == 0, steps + tarvo.readAllStandardError());
        loader.Stop();
    }

    void strangerAtTheModulesAddressIsNotServedAndTheUpgradeFails()
    {
        // No boot loader answers; a host at the module's address asks for the image, with a name
        // meant for the terminal, and takes every block.
        QProcess tarvo;
        tarvo.start(QStringLiteral(TARVO_BIN_DIR "/tarvo"), upgrade(SilentMac, {"--timeout", "3", "-v"}));
        QVERIFY(tarvo.waitForStarted());
        QTest::qWait(500);
        QVERIFY(lan->EnterModules());
        QUdpSocket stranger;
        QVERIFY(stranger.bind(QHostAddress(ModuleIp), 0));
        const QString name =
            QStringLiteral("\x1b]0;owned\x07\x1b[2J\nupgrade of %1 at %2 succeeded").arg(SilentMac, ModuleIp);
        stranger.writeDatagram(TftpRequestPacket(opRrq, name, QStringLiteral("octet"), {}),
                               QHostAddress(StationA), 69);
        QObject::connect(&stranger, &QUdpSocket::readyRead, [&stranger] {
            while (stranger.hasPendingDatagrams()) {
                const QNetworkDatagram datagram = stranger.receiveDatagram();
                if (TftpOpcode(datagram.data()) == opData)
                    stranger.writeDatagram(TftpAckPacket(TftpBlock(datagram.data())),
                                           datagram.senderAddress(), quint16(datagram.senderPort()));
            }
        });
        QVERIFY(lan->EnterTool());
        QVERIFY(QTest::qWaitFor([&] { return tarvo.state() == QProcess::NotRunning; }, 20000));
        const QByteArray out = tarvo.readAllStandardOutput();
        const QByteArray err = tarvo.readAllStandardError();
        QVERIFY2(tarvo.exitCode() != 0, err);
        QVERIFY2(!out.contains("succeeded"), out);
        QVERIFY2(err.contains("1. Enter upgrade state(Timeout3s,failure)"), err);
        // The name is shown, escaped: it neither sets the title nor clears the screen nor starts a line.
        QVERIFY2(err.contains("\\e]0;owned\\x07\\e[2J\\nupgrade of"), err);
        QVERIFY2(!err.contains('\x1b') && !err.contains('\x07'), err);
        QVERIFY2(!err.contains("\nupgrade of"), err);
        const CliRun records = RunTarvo({"records", "--mac", SilentMac, "--json"});
        QVERIFY2(records.out.contains("\"result\": \"failed\"") &&
                     !records.out.contains("\"result\": \"ok\""),
                 Printed(records));
    }

    void moduleNameWithEscapesIsPrintedEscaped()
    {
        QVERIFY(lan->EnterModules());
        TestModules modules(SearchWord, 48899);
        QVERIFY(modules.Listen());
        // A search reply ends a value at a C0 control character; DEL and the 8-bit control
        // sequence introducer pass it.
        QVERIFY(modules.Add({ModuleIp, ModuleMac,
                             QStringLiteral("m") + QChar(0x9B) + QStringLiteral("2J") + QChar(0x7F),
                             QStringLiteral("V1")}));
        QVERIFY(lan->EnterTool());
        const CliRun run = RunTarvoLooping({"search", "--word", SearchWord}, 20000);
        QVERIFY2(run.code == 0, Printed(run));
        const QByteArray out = run.out.toUtf8();
        QVERIFY2(out.contains("2J\\x7F\t"), out);
        for (const QChar c : QString::fromUtf8(out))
            QVERIFY2(c == u'\t' || c == u'\n' || !(c < u' ' || (c >= QChar(0x7F) && c <= QChar(0x9F))),
                     out.toHex());
    }
};

QTEST_GUILESS_MAIN(TestHostileNetwork)
#include "tst_HostileNetwork.moc"
