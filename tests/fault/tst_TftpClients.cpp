// The upgrade server's TFTP side against clients that misbehave: one that stops acknowledging, ones
// that acknowledge the wrong blocks, fifty at once, and a stream of junk on the request port. Every
// transfer ends within its time-outs, with a bounded number of datagrams sent, and the server still
// serves the next client.
#include "FaultSupport.h"
#include "uTftpServer.h"

#include <QBuffer>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QUdpSocket>
#include <QtTest>
#include <memory>

namespace {

// Runs a real TTftpServer on loopback ports and fetches one patterned file from it with scripted
// clients. init starts a fresh server with short time-outs and hands it the file; each test
// creates clients, whose constructors send the request, and spins the event loop until they or the
// server's reports settle. A client's progress is driven by the datagrams that arrive, so nothing
// moves unless events are processed. Completion reports are queued to the test's thread and
// gathered in a list, which cleanup flushes once the server is gone.
const QHostAddress Loopback(QHostAddress::LocalHost);
// Exactly 200 blocks of 512 bytes, so a default transfer has to close with an empty block 201.
constexpr int FileSize = 100 * 1024;

// The i / 509 term keeps 512-byte blocks from being alike: i * 13 alone repeats every 256 bytes.
// Byte 0 is 0, while byte 512 is 6656 + 1, which is 1 as a char. A block lost, doubled or swapped
// therefore shows up when the received bytes are compared.
QByteArray Pattern(int ASize)
{
    QByteArray data(ASize, Qt::Uninitialized);
    for (int i = 0; i < ASize; ++i)
        data[i] = char(i * 13 + i / 509);
    return data;
}

// A client that reads one file and answers as its kind of misbehaviour says.
class TTftpClient : public QObject
{
public:
    enum TKind
    {
        ckWellBehaved,
        ckStopsAcknowledging,      // never acknowledges anything
        ckAcknowledgesWrongBlocks, // acknowledges block numbers the server never sent
        ckRepeatsPreviousAck       // acknowledges, over and over, the block before the window it got
    };

    // AClient: the client's own address; by default the server's.
    TTftpClient(TKind AKind, quint16 AServerPort, const TTftpOptions& AOptions,
                const QHostAddress& AServer = Loopback, const QHostAddress& AClient = QHostAddress())
        : FKind(AKind)
    {
        FQuiet.start();
        FSocket.bind(AClient.isNull() ? AServer : AClient, 0);
        connect(&FSocket, &QUdpSocket::readyRead, this, &TTftpClient::Read);
        FSocket.writeDatagram(
            TftpRequestPacket(opRrq, QStringLiteral("fw.bin"), QStringLiteral("octet"), AOptions), AServer,
            AServerPort);
    }

    QByteArray Received;
    // Counts resends too, which is what lets a test bound the server's sending.
    int DataDatagrams = 0;
    bool Complete = false;
    QString Error;
    // As a real client does, it gives up when the server has been silent for a while.
    bool GaveUp() const { return !Complete && Error.isNull() && FQuiet.elapsed() > 5000; }
    // The silence part is not latched: a datagram arriving after five quiet seconds restarts the
    // clock and makes this false again, unless the transfer completed or failed.
    bool Ended() const { return Complete || !Error.isNull() || GaveUp(); }
    // Where the transfer's datagrams came from.
    QHostAddress Server() const { return FServer; }
    quint16 ServerPort() const { return FServerPort; }

private:
    void Read()
    {
        // Reads until the socket is empty, because QUdpSocket does not signal again for datagrams
        // left pending.
        while (FSocket.hasPendingDatagrams()) {
            FQuiet.restart();
            const QNetworkDatagram datagram = FSocket.receiveDatagram();
            // TFTP data comes from another port than the one asked, so acknowledgements must go
            // back to the sender. The newest sender is taken over unchecked; tests that care about
            // the address compare Server() themselves.
            FServer = datagram.senderAddress();
            FServerPort = quint16(datagram.senderPort());
            const QByteArray data = datagram.data();
            switch (TftpOpcode(data)) {
            case opOack:
                // Only the block size changes how this client reads. A window size is not kept,
                // since the client acknowledges block by block whatever the window.
                for (const auto& [name, value] : ParseTftpOack(data))
                    if (name == QLatin1String("blksize"))
                        FBlockSize = value.toInt();
                // Block 0 accepts the options. Every kind sends it, even ckStopsAcknowledging, so
                // that a windowed transfer gets as far as its data before the misbehaviour starts.
                Ack(0);
                break;
            case opData:
                ++DataDatagrams;
                // The payload follows two bytes of opcode and two of block number.
                Data(TftpBlock(data), data.mid(4));
                break;
            case opError:
                Error = ParseTftpError(data).second;
                break;
            default:
                break;
            }
        }
    }
    void Data(quint16 ABlock, const QByteArray& APayload)
    {
        switch (FKind) {
        case ckStopsAcknowledging:
            return;
        case ckAcknowledgesWrongBlocks:
            // The file has 201 blocks at the default size, so an answer of 1001 to block 1 lies
            // beyond anything the server sends.
            return Ack(quint16(ABlock + 1000));
        case ckRepeatsPreviousAck:
            // Block 0 precedes the first window, and repeating it gives the server no progress to
            // go on.
            return Ack(0);
        case ckWellBehaved:
            // Only the next block in order is stored. If block 3 is expected and block 2 or 5
            // arrives, nothing is appended and block 2 is acknowledged again, which tells the
            // server where to resume.
            if (ABlock == FExpected) {
                Received += APayload;
                ++FExpected;
                // A payload shorter than the block size marks the end; an empty one counts.
                Complete = APayload.size() < FBlockSize;
            }
            return Ack(quint16(FExpected - 1));
        }
    }
    void Ack(quint16 ABlock) { FSocket.writeDatagram(TftpAckPacket(ABlock), FServer, FServerPort); }

    TKind FKind;
    QElapsedTimer FQuiet;
    QUdpSocket FSocket;
    QHostAddress FServer;
    quint16 FServerPort = 0;
    // Data blocks count from 1; 0 is left for acknowledging options.
    quint16 FExpected = 1;
    // TFTP's default, in force unless an OACK names another size.
    int FBlockSize = 512;
};

} // namespace

class TestTftpClients : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTftpServer> server;
    QByteArray served;
    // The test's copy of the limits: a change here reaches the server only through SetLimits.
    TTftpLimits limits;
    // One entry per ended transfer, in the order the reports arrive, true for success.
    QList<bool> completions;

    // The server is made with port 0, so the system picks the port and it can be read only after
    // Activate. Activating again may change it, so it is asked for each time.
    quint16 port() const { return server->Bindings().Binding(0).Port; }

    // Shows that the server still serves. A successful fetch also adds a true to completions, so a
    // test must compare that list with this in mind.
    bool fetchesWhole()
    {
        TTftpClient client(TTftpClient::ckWellBehaved, port(), {});
        return QTest::qWaitFor([&] { return client.Ended(); }, 10000) && client.Complete &&
               client.Received == served;
    }

private slots:
    void init()
    {
        served = Pattern(FileSize);
        completions.clear();
        limits = TTftpLimits{};
        limits.TimeoutMs = 200;
        limits.MaxRetransmits = 3;
        server = std::make_unique<TTftpServer>(0);
        server->SetLimits(limits);
        // Any file name gets the same content. Each request opens a buffer of its own, so
        // simultaneous transfers do not share a read position.
        server->SetOnReadFile(
            [this](const QString&, const TPeerInfo&, bool& AGrant, std::unique_ptr<QIODevice>& AStream) {
                auto buffer = std::make_unique<QBuffer>();
                buffer->setData(served);
                AGrant = buffer->open(QIODevice::ReadOnly);
                AStream = std::move(buffer);
            });
        // Raised on the transfers' threads; the test reads the list on its own.
        server->SetOnTransferComplete([this](bool ASuccess, const TPeerInfo&) {
            QMetaObject::invokeMethod(
                this, [this, ASuccess] { completions << ASuccess; }, Qt::QueuedConnection);
        });
        server->Bindings().SetAddresses({QStringLiteral("127.0.0.1")});
        QString error;
        QVERIFY2(server->Bindings().Activate(&error), qPrintable(error));
    }
    void cleanup()
    {
        // Every transfer has ended by now; the server is left as a user leaves it.
        if (server)
            QTRY_COMPARE_WITH_TIMEOUT(server->RunningTransfers(), 0, 5000);
        // The server goes before the posted events are delivered, so reports posted during its
        // teardown are flushed as well.
        server.reset();
        // Ends reported before the last transfer left are on their way here; none may reach the next test.
        QCoreApplication::sendPostedEvents(this);
    }

    void misbehavingClientEndsItsTransfer_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("windowSize");
        QTest::newRow("stops acknowledging") << int(TTftpClient::ckStopsAcknowledging) << 1;
        QTest::newRow("stops acknowledging, windowed") << int(TTftpClient::ckStopsAcknowledging) << 8;
        QTest::newRow("acknowledges wrong blocks") << int(TTftpClient::ckAcknowledgesWrongBlocks) << 1;
        QTest::newRow("acknowledges wrong blocks, windowed")
            << int(TTftpClient::ckAcknowledgesWrongBlocks) << 8;
        QTest::newRow("repeats the previous acknowledgement, windowed")
            << int(TTftpClient::ckRepeatsPreviousAck) << 8;
    }
    void misbehavingClientEndsItsTransfer()
    {
        QFETCH(int, kind);
        QFETCH(int, windowSize);
        TTftpOptions options;
        if (windowSize > 1)
            options = {{QStringLiteral("windowsize"), QString::number(windowSize)}};
        TTftpClient client(TTftpClient::TKind(kind), port(), options);

        // Resends of one window, then the end: well within twice the time-outs.
        QTRY_COMPARE_WITH_TIMEOUT(completions, QList<bool>{false}, 5000);
        // Checked before fetchesWhole, which starts a transfer of its own.
        QCOMPARE(server->RunningTransfers(), 0);
        // Another 600 ms of listening, so that datagrams sent after the reported end would still
        // be counted.
        QTest::qWait(3 * limits.TimeoutMs);
        // One first sending and three resends make four windows; the limit leaves one spare. That
        // is 5 datagrams for a window of 1 and 40 for a window of 8.
        QVERIFY2(client.DataDatagrams <= (limits.MaxRetransmits + 2) * windowSize,
                 qPrintable(QString::number(client.DataDatagrams)));
        QVERIFY(!client.Complete);
        QVERIFY(fetchesWhole());
    }

    void fiftyClientsAtOnceEachGetTheFileOrARefusal()
    {
        // The server's own patience: fifty transfers at once may answer slowly. Each client has an
        // address of its own, as modules do.
        server->SetLimits(TTftpLimits{});
        std::vector<std::unique_ptr<TTftpClient>> clients;
        for (int i = 0; i < 50; ++i)
            clients.push_back(std::make_unique<TTftpClient>(TTftpClient::ckWellBehaved, port(),
                                                            TTftpOptions{}, Loopback,
                                                            QHostAddress(0x7F000A01u + quint32(i))));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return std::all_of(clients.begin(), clients.end(), [](const auto& c) { return c->Ended(); });
            },
            60000));
        int whole = 0;
        for (const auto& client : clients) {
            if (client->Complete) {
                QCOMPARE(client->Received, served);
                ++whole;
            } else {
                QVERIFY2(!client->GaveUp(), "a client heard nothing for five seconds");
                QCOMPARE(client->Error, QStringLiteral("Server busy"));
            }
        }
        qInfo("%d of 50 clients got the file, the others were told the server is busy", whole);
        QVERIFY(whole >= limits.MaxTransfers);
        QTRY_COMPARE_WITH_TIMEOUT(server->RunningTransfers(), 0, 5000);
        QVERIFY(fetchesWhole());
    }

    void strangerOnATransferPortIsNotAnsweredAndTransfersGoOn()
    {
        // The transfers of one local address share a port and are told apart by their clients. The
        // silent one is given time to outlast the whole other one.
        limits.TimeoutMs = 1000;
        server->SetLimits(limits);
        TTftpClient silent(TTftpClient::ckStopsAcknowledging, port(), {});
        QTRY_VERIFY(silent.ServerPort() != 0);
        QUdpSocket stranger;
        stranger.bind(Loopback, 0);
        for (const QByteArray& datagram :
             {TftpAckPacket(1), TftpErrorPacket(ecUnknownTid, "Unknown transfer ID"), QByteArray("junk")})
            stranger.writeDatagram(datagram, Loopback, silent.ServerPort());
        QVERIFY(fetchesWhole());
        QVERIFY(!stranger.hasPendingDatagrams());
        QTRY_COMPARE_WITH_TIMEOUT(completions, QList<bool>{true}, 2000);
        QCOMPARE(server->RunningTransfers(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(completions, (QList<bool>{true, false}), 10000);
    }

    void clientsOfTwoLocalAddressesAreServedFromTheirOwn()
    {
        const QHostAddress second(QStringLiteral("127.0.0.2"));
        server->Bindings().Deactivate();
        server->Bindings().SetAddresses({QStringLiteral("127.0.0.1"), second.toString()});
        QString error;
        QVERIFY2(server->Bindings().Activate(&error), qPrintable(error));
        TTftpClient first(TTftpClient::ckWellBehaved, port(), {});
        TTftpClient other(TTftpClient::ckWellBehaved, server->Bindings().Binding(1).Port, {}, second);
        QVERIFY(QTest::qWaitFor([&] { return first.Ended() && other.Ended(); }, 10000));
        QVERIFY(first.Complete && other.Complete);
        QCOMPARE(first.Received, served);
        QCOMPARE(other.Received, served);
        QCOMPARE(first.Server(), Loopback);
        QCOMPARE(other.Server(), second);
    }

    void stalledRequestsFromTheClientsAddressDoNotLockItOut()
    {
        // Requests forged from a module's address, each from a port of its own, never answered: they
        // once took every transfer until they timed out. The real client asks last.
        const QHostAddress module(QStringLiteral("127.0.0.5"));
        std::vector<std::unique_ptr<TTftpClient>> forged;
        for (int i = 0; i < 32; ++i)
            forged.push_back(std::make_unique<TTftpClient>(TTftpClient::ckStopsAcknowledging, port(),
                                                           TTftpOptions{}, Loopback, module));
        QTRY_VERIFY(forged.back()->ServerPort() != 0);
        QTRY_COMPARE(server->RunningTransfers(), limits.MaxTransfersPerClient);
        TTftpClient real(TTftpClient::ckWellBehaved, port(), {}, Loopback, module);
        QVERIFY(QTest::qWaitFor([&] { return real.Ended(); }, 10000));
        QCOMPARE(real.Error, QString());
        QVERIFY(real.Complete);
        QCOMPARE(real.Received, served);
        // Another address is not held up either.
        QVERIFY(fetchesWhole());
    }

    void stoppingTheServerEndsItsTransfersAsFailed()
    {
        QStringList status;
        server->SetOnStatus([&status](const QString& AsText) { status << AsText; });
        TTftpClient silent(TTftpClient::ckStopsAcknowledging, port(), {});
        QTRY_COMPARE(server->RunningTransfers(), 1);
        server.reset();
        QTRY_COMPARE(completions, QList<bool>{false});
        QVERIFY2(status.join(u'\n').contains(QStringLiteral("server stopped")),
                 qPrintable(status.join(u'\n')));
    }

    void junkOnTheRequestPortIsRefusedOrIgnored()
    {
        QUdpSocket junk;
        junk.bind(Loopback, 0);
        // A fixed seed sends the same junk on every run.
        QRandomGenerator random(7);
        int answered = 0;
        connect(&junk, &QUdpSocket::readyRead, [&] {
            while (junk.hasPendingDatagrams()) {
                const QByteArray answer = junk.receiveDatagram().data();
                QCOMPARE(TftpOpcode(answer), quint16(opError));
                ++answered;
            }
        });
        TResponsiveness responsiveness;
        for (int i = 0; i < 10000; ++i) {
            // Sizes run from 0 to 599, so empty datagrams and ones too short for an opcode are
            // included.
            QByteArray datagram(int(random.bounded(600)), Qt::Uninitialized);
            for (char& byte : datagram)
                byte = char(random.bounded(256));
            // Some look like requests, so the refusals are exercised too.
            if (i % 3 == 0 && datagram.size() >= 2)
                datagram[0] = 0, datagram[1] = char(1 + i % 2);
            // Every third datagram of two bytes or more carries a request opcode: 1, a read, for i
            // = 0 and 2, a write, for i = 3.
            junk.writeDatagram(datagram, Loopback, port());
            if (i % 50 == 0)
                QCoreApplication::processEvents();
        }
        // Gives late refusals time to be read and checked before the count is reported.
        QTest::qWait(500);
        qInfo("%d refusals for 10000 junk datagrams; longest unanswered turn %lld ms", answered,
              responsiveness.LongestGapMs());
        QCOMPARE(server->RunningTransfers(), 0);
        QVERIFY(fetchesWhole());
    }
};

QTEST_GUILESS_MAIN(TestTftpClients)
#include "tst_TftpClients.moc"
