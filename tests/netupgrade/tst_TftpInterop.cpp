// Our TFTP server against clients written elsewhere (curl, tftp-hpa) in a test network: granted
// reads, refused writes, refused requests, and the request's file name playing no part.
#include "SkipWithoutTestLan.h"
#include "TestLan.h"
#include "uTftpServer.h"

#include <QBuffer>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString ServerIp = QStringLiteral("198.18.1.1");

// Holds what a client run leaves behind: its exit code and its standard output and error merged
// into one text. Some tests judge by the code, others by the words, since the tftp client's
// refusals are recognised here by their message.
struct Outcome
{
    int ExitCode;
    QString Output;
};

} // namespace

// One server serves every test. Its read callback looks at served and grant when a request
// arrives, so a test sets them before it runs a client and inspects requested and lastStream
// afterwards.
class TestTftpInterop : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestLan> lan;
    // Clients run with this as their working directory, so the relative names in their arguments
    // and in read() mean the same files.
    QTemporaryDir dir;
    std::unique_ptr<TTftpServer> server;
    QByteArray served;
    bool grant = true;
    QStringList requested;
    // Watches the buffer without owning it: a QPointer turns null when its object is destroyed,
    // which shows that the server has let the stream go.
    QPointer<QBuffer> lastStream;

    // Runs a client in the module namespace; the event loop keeps turning meanwhile.
    Outcome client(const QString& AProgram, const QStringList& AArgs)
    {
        // A child process inherits the network namespace its parent is in when it starts. The
        // switch therefore encloses start() alone, and the test is back on the server's side
        // before it waits.
        lan->EnterModules();
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setWorkingDirectory(dir.path());
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(AProgram, AArgs);
        lan->EnterTool();
        // This wait runs the event loop, which the server needs to answer the client.
        // QProcess::waitForFinished() would block the loop and leave the client without a reply.
        if (!finished.wait(20000)) {
            process.kill();
            process.waitForFinished();
        }
        return {process.exitCode(), QString::fromLocal8Bit(process.readAll())};
    }
    // A file that is missing gives an empty array, which never equals the 200,000 bytes served, so
    // a client that wrote nothing fails the comparison.
    QByteArray read(const QString& AName)
    {
        QFile file(dir.filePath(AName));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        SKIP_WITHOUT_TEST_LAN();
        for (const char* program : {"curl", "tftp"})
            if (QStandardPaths::findExecutable(program).isEmpty())
                QSKIP(
                    qPrintable(QStringLiteral("%1 is not installed (packages curl, tftp-hpa)").arg(program)));
        lan = std::make_unique<TestLan>(QList<TestLan::Link>{{"198.18.1.1/24", {"198.18.1.2/24"}}});
        QVERIFY2(lan->Error().isEmpty(), qPrintable(lan->Error()));
        // A socket stays in the namespace it was created in, so the thread must be on the tool's
        // side before the server binds its address.
        QVERIFY(lan->EnterTool());
        server = std::make_unique<TTftpServer>();
        server->SetOnReadFile([this](const QString& AsFileName, const TPeerInfo&, bool& AGrant,
                                     std::unique_ptr<QIODevice>& AStream) {
            // The name is noted before the decision, so refused reads are listed too. An empty
            // list means that the callback did not run at all.
            requested << AsFileName;
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(served);
            buffer->open(QIODevice::ReadOnly);
            // The pointer has to be taken before the move, which leaves buffer empty. The stream
            // is handed over even when grant is false, so that the refusal test can watch its
            // release.
            lastStream = buffer.get();
            AStream = std::move(buffer);
            AGrant = grant;
        });
        server->Bindings().SetAddresses({ServerIp});
        QString error;
        QVERIFY2(server->Bindings().Activate(&error), qPrintable(error));
    }

    void init()
    {
        // Fresh random bytes for each test and data row keep a got.bin left by an earlier run from
        // passing as the new download.
        served = QByteArray(200000, Qt::Uninitialized);
        for (char& byte : served)
            byte = char(QRandomGenerator::global()->bounded(256));
        grant = true;
        requested.clear();
    }

    void cleanupTestCase()
    {
        // The server goes before the network it is bound in. After a skipped initTestCase() both
        // pointers are empty and reset() does nothing.
        server.reset();
        lan.reset();
    }

    void curlFetchesTheGrantedData_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("plain RFC 1350") << QStringList{"--tftp-no-options"};
        // With 4 bytes of TFTP, 8 of UDP and 20 of IPv4 header, 1468 bytes of data just fill a
        // 1500-byte Ethernet packet.
        QTest::newRow("block size 1468") << QStringList{"--tftp-blksize", "1468"};
    }
    void curlFetchesTheGrantedData()
    {
        QFETCH(QStringList, options);
        const Outcome outcome =
            client("curl", options + QStringList{"-sS", "-o", "got.bin", "tftp://198.18.1.1/fw.bin"});
        QVERIFY2(outcome.ExitCode == 0, qPrintable(outcome.Output));
        QCOMPARE(read("got.bin"), served);
    }

    void requestedPathIsNeverOpened()
    {
        // The slashes are written as %2F because curl would resolve plain "../" segments itself.
        // It decodes them for the request, so the server sees the climbing path.
        const Outcome outcome =
            client("curl", {"-sS", "-o", "got.bin", "tftp://198.18.1.1/..%2F..%2Fetc%2Fpasswd"});
        QVERIFY2(outcome.ExitCode == 0, qPrintable(outcome.Output));
        QCOMPARE(requested, QStringList{"../../etc/passwd"});
        QCOMPARE(read("got.bin"), served);
    }

    void tftpHpaFetchesInOctetMode()
    {
        const Outcome outcome = client("tftp", {"-m", "binary", ServerIp, "-c", "get", "fw.bin", "hpa.bin"});
        // The verdict rests on the client's text and on the file, not on its exit code.
        QVERIFY2(!outcome.Output.contains("Error"), qPrintable(outcome.Output));
        QCOMPARE(read("hpa.bin"), served);
    }

    void writesAreRefused()
    {
        QFile local(dir.filePath("up.bin"));
        QVERIFY(local.open(QIODevice::WriteOnly));
        local.write("payload");
        // Closing flushes the payload to disk before another process reads it.
        local.close();
        const Outcome hpa = client("tftp", {"-m", "binary", ServerIp, "-c", "put", "up.bin", "stored.bin"});
        QVERIFY2(hpa.Output.contains("Access violation"), qPrintable(hpa.Output));
        const Outcome curl = client("curl", {"-sS", "-T", "up.bin", "tftp://198.18.1.1/stored.bin"});
        QVERIFY(curl.ExitCode != 0);
        // Neither client's write request reached the read callback.
        QVERIFY(requested.isEmpty());
    }

    void refusedRequestGetsAnErrorAndItsStreamIsReleased()
    {
        grant = false;
        const Outcome curl = client("curl", {"-sS", "-o", "got.bin", "tftp://198.18.1.1/fw.bin"});
        QCOMPARE(curl.ExitCode, 68); // curl's code for "TFTP: file not found"
        const Outcome hpa = client("tftp", {"-m", "binary", ServerIp, "-c", "get", "fw.bin", "hpa.bin"});
        QVERIFY2(hpa.Output.contains("File not found"), qPrintable(hpa.Output));
        // The pointer follows the newest buffer, here the one made for the tftp client's request.
        QVERIFY(lastStream.isNull());
    }

    void netasciiIsRefused()
    {
        // Netascii rewrites line ends, which would damage a binary image. The refusal comes before
        // the callback is asked, so requested stays empty.
        const Outcome outcome =
            client("tftp", {"-m", "netascii", ServerIp, "-c", "get", "fw.bin", "ascii.bin"});
        QVERIFY2(outcome.Output.contains("Only octet mode is served"), qPrintable(outcome.Output));
        QVERIFY(requested.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTftpInterop)
#include "tst_TftpInterop.moc"
