// The whole network upgrade in a test network: the server and dialogs on the tool side, simulated
// boot loaders (tarvo-bootsim) on the module side.
#include "SharedLogSink.h"
#include "SimulatorProcess.h"
#include "SkipWithoutTestLan.h"
#include "TestLan.h"
#include "uDevRenova.h"
#include "uRenovaSvr.h"
#include "uSettings.h"
#include "uStepPathBar.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QNetworkDatagram>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

namespace {

const QString MacA = QStringLiteral("0A1B2C3D4E5F");
const QString MacB = QStringLiteral("A0B1C2D3E4F5");

// Counts the BOOTP requests that reach an observer.
class BootpSpy : public IObserver_Renova
{
public:
    // Atomic, as the server may notify from its own thread while the test reads the count.
    std::atomic_int requests{0};
    void HandleBootpPkt(const TBootpPacket&, const TrSocketBinding&) override { ++requests; }
    void HandleTftpTransferComplete(bool, const TPeerInfo&) override {}
    void HandleReadFile(const TPeerInfo&, bool&, std::unique_ptr<QIODevice>&) override {}
    void ParamInit(const QString&, const QString&, const QString&, const QString&, int) override {}
    bool StartUp(const QString&, const QString&, const QString&, const QString&, int) override
    {
        return false;
    }
    QString GetDevIp() const override { return QString(); }
    // Stays true, so that a server which passes over disabled observers still calls the spy.
    bool bEnable() const override { return true; }
    void SetbEnable(bool) override {}
};

// Another program holding a UDP port of the station's address, as someone else's service would,
// until Release.
class PortHolder
{
public:
    ~PortHolder() { Release(); }

    // False when it has not bound the port within a few seconds.
    bool Hold(quint16 APort)
    {
        FProcess.start("python3", {"-c", QStringLiteral("import socket,time\n"
                                                        "s=socket.socket(socket.AF_INET,socket.SOCK_DGRAM)\n"
                                                        "s.bind(('198.18.1.1',%1))\n"
                                                        "print('bound',flush=True)\n"
                                                        "time.sleep(60)")
                                             .arg(APort)});
        return FProcess.waitForReadyRead(5000);
    }
    qint64 Pid() const { return FProcess.processId(); }
    // Its program file, as the system names it.
    QString Path() const { return QFileInfo(QStringLiteral("/proc/%1/exe").arg(Pid())).symLinkTarget(); }
    void Release()
    {
        FProcess.kill();
        FProcess.waitForFinished();
    }

private:
    QProcess FProcess;
};

QByteArray Random(int ASize)
{
    // The bytes are left unset only because the loop below writes each one.
    QByteArray data(ASize, Qt::Uninitialized);
    for (char& byte : data)
        byte = char(QRandomGenerator::global()->bounded(256));
    return data;
}

} // namespace

class TestNetUpgrade : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestLan> lan;
    QTemporaryDir dir;
    SharedLogSink sink;
    std::shared_ptr<TRenovaSvr> svr;
    std::vector<std::unique_ptr<SimulatorProcess>> sims;
    // Held by pointer, so the dialogs stay in place when the vector grows and the raw pointers
    // from dialog() hold until cleanup().
    std::vector<std::unique_ptr<TFrmDevRenova>> dialogs;
    // The ends the dialogs told, in their order.
    QList<TFrmDevRenova::TEnd> ends;

    // Replaces an earlier file of that name; several tests write their own fw.bin.
    QString file(const QString& AName, const QByteArray& AData)
    {
        const QString path = dir.filePath(AName);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(AData);
        return path;
    }

    // Starts a boot loader in the module namespace and waits until it listens.
    QProcess* bootsim(const QStringList& AArgs)
    {
        if (!lan->EnterModules())
            return nullptr;
        auto sim = std::make_unique<SimulatorProcess>();
        const bool started = sim->Start(SimulatorProcess::BuiltProgram(QStringLiteral("tarvo-bootsim")),
                                        AArgs + QStringList{"--timeout", "30"});
        lan->EnterTool();
        if (!started || !sim->ReadLine().startsWith("READY"))
            return nullptr;
        sims.push_back(std::move(sim));
        return &sims.back()->Process();
    }

    // The simulator's last line once it ended.
    QString lastLine(QProcess* AProcess, int ATimeoutMs = 20000)
    {
        // The result is not looked at: after a timeout the text so far is used and the caller's
        // comparison fails with it. The READY line was already read in bootsim().
        AProcess->waitForFinished(ATimeoutMs);
        // Dropping empty parts keeps the final newline from yielding an empty last line.
        const QStringList lines = QString::fromLatin1(AProcess->readAll()).split('\n', Qt::SkipEmptyParts);
        return lines.isEmpty() ? QString() : lines.last();
    }

    TFrmDevRenova* dialog(const QString& AFile, const QString& AMac, const QString& ADevIp,
                          const QString& ASvrIp, int ABinding, int AWaitSeconds = 10)
    {
        // svr is shared by the dialogs of all tests; the wait of 10 seconds is long enough for a
        // normal step and short enough for a test.
        dialogs.push_back(std::make_unique<TFrmDevRenova>(nullptr, svr, AWaitSeconds));
        TFrmDevRenova* dlg = dialogs.back().get();
        dlg->SetOnEnded([this](const TFrmDevRenova::TEnd& AEnd) { ends << AEnd; });
        dlg->ParamInit(AFile, AMac, ADevIp, ASvrIp, ABinding);
        dlg->show();
        return dlg;
    }
    static QString caption(TFrmDevRenova* ADialog, int AStep)
    {
        return ADialog->findChild<TStepPathBar*>()->Caption(AStep);
    }
    static void start(TFrmDevRenova* ADialog)
    {
        QTest::mouseClick(ADialog->findChild<QPushButton*>("cxButtonStartUp"), Qt::LeftButton);
    }

    // A socket in the module namespace, bound to AIp:APort.
    std::unique_ptr<QUdpSocket> moduleSocket(const QString& AIp, quint16 APort)
    {
        // A socket stays in the namespace it was created in, so it still hears the module side
        // after the thread has gone back.
        lan->EnterModules();
        auto socket = std::make_unique<QUdpSocket>();
        // Port 0 lets the system choose a free one, which localPort() then tells.
        const bool bound = socket->bind(QHostAddress(AIp), APort, QUdpSocket::ShareAddress);
        lan->EnterTool();
        return bound ? std::move(socket) : nullptr;
    }

private slots:
    void initTestCase()
    {
        SKIP_WITHOUT_TEST_LAN();
        QVERIFY(QFileInfo::exists(TARVO_BIN_DIR "/tarvo-bootsim"));
        lan = std::make_unique<TestLan>(QList<TestLan::Link>{
            {"198.18.1.1/24", {"198.18.1.2/24", "198.18.1.3/24"}}, {"198.18.2.1/24", {"198.18.2.2/24"}}});
        QVERIFY2(lan->Error().isEmpty(), qPrintable(lan->Error()));
        QVERIFY(lan->EnterTool());
        CreateSettings(dir.filePath("Cfg.ini"));
        // Made in the tool namespace: its worker thread and sockets stay there.
        svr = std::make_shared<TRenovaSvr>();
        svr->CreatLogCtrl(&sink);
        TTftpLimits limits;
        limits.TimeoutMs = 300;
        limits.MaxRetransmits = 3;
        svr->SetTftpLimits(limits);
    }

    void init()
    {
        // The server and its log outlast a test, so the counts of log lines are right only from an
        // empty list.
        sink.Clear();
        ends.clear();
        IniRenova->RenovaChkMac = false;
    }

    void cleanup()
    {
        sims.clear();
        dialogs.clear();
    }

    void cleanupTestCase()
    {
        // The server's thread and sockets live in the test network, so the server goes before the
        // network does.
        svr.reset();
        // Null if initTestCase() left before the settings were made.
        if (IniRenova)
            FreeSettings();
        lan.reset();
    }

    void wholeUpgradeDeliversTheFileWithoutItsTag()
    {
        // 5000 bytes are nine blocks of 512 and a last one of 392, so the transfer runs over many
        // blocks and ends on a short one.
        const QByteArray image = Random(5000);
        const QString fw = file("fw.bin", "TRV1" + image);
        QProcess* sim = bootsim(
            {"--interface", "md0", "--ip", "198.18.1.2", "--mac", MacA, "--out", dir.filePath("got.bin")});
        QVERIFY(sim);
        // Lower case here; the end told below must carry the upper-case form.
        TFrmDevRenova* dlg = dialog(fw, "0a1b2c3d4e5f", "198.18.1.2", "198.18.1.1", 0);
        start(dlg);
        QTRY_COMPARE_WITH_TIMEOUT(caption(dlg, 2), QStringLiteral("3. Transfer the file(success)"), 15000);
        QCOMPARE(caption(dlg, 0), QStringLiteral("1. Enter upgrade state(success)"));
        QCOMPARE(caption(dlg, 1), QStringLiteral("2. Verify upgrade info(success)"));
        QVERIFY(!dlg->bEnable());
        // The count is 5000 and not 5004: the tag was not sent.
        QVERIFY(lastLine(sim).startsWith(QStringLiteral("BOOT OK 5000 ")));
        QFile got(dir.filePath("got.bin"));
        QVERIFY(got.open(QIODevice::ReadOnly));
        QCOMPARE(got.readAll(), image);
        // Told once, for the window to keep the upgrade's record.
        QTRY_COMPARE(ends.size(), 1);
        QCOMPARE(ends[0].sMac, MacA);
        QCOMPARE(ends[0].sDevIp, QStringLiteral("198.18.1.2"));
        QCOMPARE(ends[0].sFileName, fw);
        QVERIFY(ends[0].bSucceeded);
        QCOMPARE(ends[0].sFailedStep, QString());

        // The log writes a space after each byte, the last one included, and the message has to
        // match to its end.
        const QString wakeUp =
            QStringLiteral("AA AA AA AA AA AA ") + QStringLiteral("0A 1B 2C 3D 4E 5F ").repeated(4);
        QCOMPARE(sink.LinesOf("198.18.1.1:9 -> 198.18.1.2:9").size(), 1);
        QVERIFY(sink.LinesOf("198.18.1.1:9 -> 198.18.1.2:9")[0].endsWith(" | " + wakeUp));
        QVERIFY(!sink.LinesOf("[BOOTP] 198.18.1.1:67 <- 0.0.0.0:68").isEmpty());
        // The reply is broadcast, as the device has no address yet to which it could be sent.
        QCOMPARE(sink.LinesOf("198.18.1.1:67 -> 255.255.255.255:68").size(), 1);
        const QStringList tftp = sink.LinesOf("TFTP");
        // The loader's port differs from run to run, so it is matched as digits.
        QVERIFY2(tftp.filter(QRegularExpression("\\| 198\\.18\\.1\\.2:\\d+ Request file firmware\\.bin$"))
                         .size() == 1,
                 qPrintable(tftp.join('\n')));
        QVERIFY(
            tftp.filter(QRegularExpression("\\| 198\\.18\\.1\\.2:\\d+ firmware upgrade success$")).size() ==
            1);

        // The last dialog leaving stops the sockets: the ports are free again.
        dlg->close();
        QVERIFY(!svr->GetbServerActive());
        QUdpSocket probe;
        // Binding port 69 would fail if the server still held it on this address.
        QVERIFY(probe.bind(QHostAddress("198.18.1.1"), 69));
    }

    void anotherMacWaitsUntilTheBoxIsTicked()
    {
        // Wakes up to MacA but puts MacB into its request, so the wake-up works and the MAC check
        // does not.
        QProcess* sim =
            bootsim({"--interface", "md0", "--ip", "198.18.1.2", "--mac", MacA, "--request-mac", MacB});
        QVERIFY(sim);
        TFrmDevRenova* dlg =
            dialog(file("fw.bin", "TRV1" + Random(700)), MacA, "198.18.1.2", "198.18.1.1", 0);
        start(dlg);
        QTRY_COMPARE_WITH_TIMEOUT(caption(dlg, 1),
                                  QStringLiteral("2. Verify upgrade info(MAC does not match)"), 5000);
        // The step shows the mismatch without being marked as failed, and the attempt goes on
        // waiting.
        QVERIFY(!dlg->findChild<TStepPathBar*>()->Failed(1));
        QVERIFY(dlg->bEnable());
        // No reply may have left before the box is ticked.
        QVERIFY(sink.LinesOf("198.18.1.1:67 -> 255.255.255.255:68").isEmpty());
        // The boot loader asks again each second; now any MAC will do.
        dlg->findChild<QCheckBox*>("cxCheckBoxNoChkMac")->setChecked(true);
        QTRY_COMPARE_WITH_TIMEOUT(caption(dlg, 2), QStringLiteral("3. Transfer the file(success)"), 10000);
        // 700 bytes take one full block and one of 188.
        QVERIFY(lastLine(sim).startsWith(QStringLiteral("BOOT OK 700 ")));
    }

    void wrongTagEndsTheAttempt()
    {
        // The loader asks with TRV9 while the file begins with TRV1; its MAC is right, so only the
        // tag can stop the attempt.
        QVERIFY(bootsim({"--interface", "md0", "--ip", "198.18.1.2", "--mac", MacA, "--tag", "TRV9"}));
        TFrmDevRenova* dlg =
            dialog(file("fw.bin", "TRV1" + Random(700)), MacA, "198.18.1.2", "198.18.1.1", 0);
        start(dlg);
        QTRY_COMPARE_WITH_TIMEOUT(caption(dlg, 1),
                                  QStringLiteral("2. Verify upgrade info(Firmware does not match)"), 5000);
        QVERIFY(dlg->findChild<TStepPathBar*>()->Failed(1));
        QVERIFY(!dlg->bEnable());
        QVERIFY(sink.LinesOf("198.18.1.1:67 -> 255.255.255.255:68").isEmpty());
        QTRY_COMPARE(ends.size(), 1);
        QVERIFY(!ends[0].bSucceeded);
        // The failed step is told as the full caption with its reason, not as a number.
        QCOMPARE(ends[0].sFailedStep, QStringLiteral("2. Verify upgrade info(Firmware does not match)"));
    }

    void fourByteFileIsNotGrantedAndTheWaitTimesOut()
    {
        QProcess* sim = bootsim({"--interface", "md0", "--ip", "198.18.1.2", "--mac", MacA});
        QVERIFY(sim);
        // A wait of 2 seconds, which also appears in the timeout caption below.
        TFrmDevRenova* dlg = dialog(file("tag.bin", "TRV1"), MacA, "198.18.1.2", "198.18.1.1", 0, 2);
        start(dlg);
        // The loader did get its address and sent a read request; the server answered that with
        // TFTP error 1.
        QCOMPARE(lastLine(sim), QStringLiteral("BOOT FAIL server error 1: File not found"));
        QTRY_COMPARE(caption(dlg, 0), QStringLiteral("1. Enter upgrade state(success)"));
        // Refusing the file does not end the attempt by itself; the wait of step 2 does.
        QTRY_COMPARE_WITH_TIMEOUT(caption(dlg, 1),
                                  QStringLiteral("2. Verify upgrade info(Timeout2s,failure)"), 5000);
        QVERIFY(sink.LinesOf("TFTP").filter("request not granted").size() == 1);
        // No waiting needed: the end has been told by the time the timeout caption is there.
        QCOMPARE(ends.size(), 1);
        QCOMPARE(ends[0].sFailedStep, QStringLiteral("2. Verify upgrade info(Timeout2s,failure)"));
    }

    void requestFromAConfiguredAddressIsIgnored()
    {
        QVERIFY(bootsim({"--interface", "md0", "--ip", "198.18.1.2", "--mac", MacA, "--configured"}));
        TFrmDevRenova* dlg =
            dialog(file("fw.bin", "TRV1" + Random(700)), MacA, "198.18.1.2", "198.18.1.1", 0, 2);
        start(dlg);
        // First makes certain that the request arrived. Without this, a request that was never
        // sent would look the same as an ignored one.
        QTRY_VERIFY_WITH_TIMEOUT(!sink.LinesOf("[BOOTP] 198.18.1.1:67 <- 198.18.1.2:68").isEmpty(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(caption(dlg, 0),
                                  QStringLiteral("1. Enter upgrade state(Timeout2s,failure)"), 5000);
        // Being ignored leaves no mark on step 2; the attempt simply runs out in step 1.
        QCOMPARE(caption(dlg, 1), QStringLiteral("2. Verify upgrade info"));
        QVERIFY(sink.LinesOf("198.18.1.1:67 -> 255.255.255.255:68").isEmpty());
    }

    void neverAcknowledgedTransferFails()
    {
        // The loader goes as far as asking for the file and then leaves the first data block
        // unanswered, so the server uses up its repeats.
        QVERIFY(bootsim({"--interface", "md0", "--ip", "198.18.1.2", "--mac", MacA, "--never-ack"}));
        TFrmDevRenova* dlg =
            dialog(file("fw.bin", "TRV1" + Random(2000)), MacA, "198.18.1.2", "198.18.1.1", 0);
        start(dlg);
        QTRY_COMPARE_WITH_TIMEOUT(caption(dlg, 2), QStringLiteral("3. Transfer the file(failure)"), 10000);
        QVERIFY(dlg->findChild<TStepPathBar*>()->Failed(2));
        // However often the block was repeated, the log holds one final line for the device.
        QVERIFY(sink.LinesOf("TFTP").filter(QRegularExpression("firmware upgrade failure$")).size() == 1);
    }

    void abandonedReadRequestDoesNotDecideTheOutcome()
    {
        // The loader takes its first read request for lost and asks again from a new port; the first
        // transfer is never answered and fails while the second still runs.
        const QByteArray image = Random(10000);
        QProcess* sim = bootsim({"--interface", "md0", "--ip", "198.18.1.2", "--mac", MacA, "--repeat-read",
                                 "300", "--ack-delay", "100"});
        QVERIFY(sim);
        TFrmDevRenova* dlg = dialog(file("fw.bin", "TRV1" + image), MacA, "198.18.1.2", "198.18.1.1", 0);
        start(dlg);
        QTRY_COMPARE_WITH_TIMEOUT(sink.LinesOf("TFTP").filter("transfer failed").size(), 1, 10000);
        QVERIFY(dlg->bEnable());
        QVERIFY(!dlg->findChild<TStepPathBar*>()->Failed(2));
        QTRY_COMPARE_WITH_TIMEOUT(caption(dlg, 2), QStringLiteral("3. Transfer the file(success)"), 15000);
        QVERIFY(lastLine(sim).startsWith(QStringLiteral("BOOT OK 10000 ")));
        QCOMPARE(sink.LinesOf("TFTP").filter(QRegularExpression("Request file firmware\\.bin$")).size(), 2);
    }

    void serverThatCannotStartSaysWhyInTheDialog()
    {
        // A fresh server checks the ports on its first start.
        auto fresh = std::make_shared<TRenovaSvr>();
        SharedLogSink freshLog;
        fresh->CreatLogCtrl(&freshLog);
        PortHolder holder;
        QVERIFY(holder.Hold(67));
        TFrmDevRenova dlg(nullptr, fresh);
        dlg.ParamInit(file("fw.bin", "TRV1" + Random(700)), MacA, "198.18.1.2", "198.18.1.1", 0);
        dlg.show();
        auto* failure = dlg.findChild<QLabel*>("lblServerFailure");
        QVERIFY(failure->isHidden());
        start(&dlg);
        QVERIFY(failure->isVisible());
        QCOMPARE(failure->text(),
                 QStringLiteral("The upgrade server cannot start: Port is occupied\nPort: 67\n"
                                "Process ID: %1\nPath: %2")
                     .arg(holder.Pid())
                     .arg(holder.Path()));
        QVERIFY(!dlg.bEnable());
        holder.Release();
        // Once the port is free, the same button starts the attempt.
        start(&dlg);
        QVERIFY(failure->isHidden());
        QVERIFY(dlg.bEnable());
        QCOMPARE(freshLog.LinesOf("198.18.1.1:9 -> 198.18.1.2:9").size(), 1);
        dlg.close();
    }

    void twoDevicesOnTwoAddressesAtOnce()
    {
        // 3000 bytes end on a block of 440. 1024 bytes are exactly two full blocks, so that
        // transfer needs a third, empty block to show its end.
        const QByteArray imageA = Random(3000), imageB = Random(1024);
        QProcess* simA = bootsim({"--interface", "md0", "--ip", "198.18.1.2", "--mac", MacA});
        QProcess* simB = bootsim({"--interface", "md1", "--ip", "198.18.2.2", "--mac", MacB});
        QVERIFY(simA && simB);
        TFrmDevRenova* dlgA = dialog(file("a.bin", "TRV1" + imageA), MacA, "198.18.1.2", "198.18.1.1", 0);
        TFrmDevRenova* dlgB = dialog(file("b.bin", "TRV1" + imageB), MacB, "198.18.2.2", "198.18.2.1", 1);
        start(dlgA);
        // Both attempts run together on one server before either is waited for.
        start(dlgB);
        QTRY_COMPARE_WITH_TIMEOUT(caption(dlgA, 2), QStringLiteral("3. Transfer the file(success)"), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(caption(dlgB, 2), QStringLiteral("3. Transfer the file(success)"), 15000);
        const auto sha = [](const QByteArray& AData) {
            return QString::fromLatin1(QCryptographicHash::hash(AData, QCryptographicHash::Sha256).toHex());
        };
        // The simulator reports the size and SHA-256 of what it received, so comparing the line
        // compares the content without a file.
        QCOMPARE(lastLine(simA), QStringLiteral("BOOT OK 3000 ") + sha(imageA));
        QCOMPARE(lastLine(simB), QStringLiteral("BOOT OK 1024 ") + sha(imageB));
        // Each reply leaves through the binding that heard its request.
        QCOMPARE(sink.LinesOf("198.18.1.1:67 -> 255.255.255.255:68").size(), 1);
        // One reply on each address; a reply through the wrong binding would make one count 2 and
        // the other 0.
        QCOMPARE(sink.LinesOf("198.18.2.1:67 -> 255.255.255.255:68").size(), 1);
    }

    void wakeUpLeavesFromTheChosenBindingOrFromEvery()
    {
        BootpSpy spy;
        svr->RegisterObserver(&spy);
        QVERIFY(svr->StartServer());
        // Takes the module's place on port 9, to which the wake-ups are sent.
        auto device = moduleSocket("198.18.1.2", 9);
        QVERIFY(device);
        // 11 digits here and a G in the next call: both are dropped before sending, without a log
        // line.
        svr->TurnToUpMode("0A1B2C3D4E5", "198.18.1.2", -1);
        svr->TurnToUpMode("0A1B2C3D4E5G", "198.18.1.2", -1);
        QVERIFY(sink.Lines().isEmpty());

        svr->TurnToUpMode(MacA, "198.18.1.2", 0);
        QTRY_VERIFY(device->hasPendingDatagrams());
        // 30 bytes on the wire: six of AA, then the MAC four times.
        QCOMPARE(
            device->receiveDatagram().data().toHex(' ').toUpper(),
            QByteArray(
                "AA AA AA AA AA AA 0A 1B 2C 3D 4E 5F 0A 1B 2C 3D 4E 5F 0A 1B 2C 3D 4E 5F 0A 1B 2C 3D 4E 5F"));
        QCOMPARE(sink.Lines().size(), 1);
        // Index 0 sends from the first address only, so this is the single line in the log.
        QCOMPARE(sink.LinesOf("198.18.1.1:9 -> 198.18.1.2:9").size(), 1);

        // There are bindings 0 and 1 only. An index outside them sends from every binding: the
        // first address goes from one line to 2 and the second gets its first.
        svr->TurnToUpMode(MacA, "198.18.1.2", 5);
        QCOMPARE(sink.LinesOf("198.18.1.1:9 -> 198.18.1.2:9").size(), 2);
        QCOMPARE(sink.LinesOf("198.18.2.1:9 -> 198.18.1.2:9").size(), 1);
        // The spy is a local object and has to leave the list before it is destroyed. It is the
        // last observer, so the server stops too.
        svr->UnregisterObserver(&spy);
    }

    void oddDatagramsAreLoggedAndDropped()
    {
        BootpSpy spy;
        svr->RegisterObserver(&spy);
        QVERIFY(svr->StartServer());
        auto sender = moduleSocket("198.18.1.2", 0);
        QVERIFY(sender);
        // Only operation, hardware type and address length are filled in, which is already enough
        // for the intake.
        QByteArray good(300, '\0');
        good[0] = 1, good[1] = 1, good[2] = 6;
        QByteArray flagged = good;
        flagged[10] = char(0x80);
        // One byte short, one byte long, the broadcast flag set, and last a good one.
        for (const QByteArray& datagram : {good.left(299), good + '\0', flagged, good})
            sender->writeDatagram(datagram, QHostAddress("198.18.1.1"), 67);
        const QString who = QStringLiteral("[BOOTP] 198.18.1.1:67 <- 198.18.1.2:%1").arg(sender->localPort());
        // All four are logged, so the log shows even what the server then drops.
        QTRY_COMPARE(sink.LinesOf(who).size(), 4);
        // Only the good one reaches the observer, although it comes from a configured address and
        // an odd port. The server does not judge the sender; the dialog does.
        QTRY_COMPARE(spy.requests.load(), 1);
        svr->UnregisterObserver(&spy);
        QVERIFY(!svr->GetbServerActive());
    }

    void portHeldByAnotherProgramIsNamed()
    {
        // A fresh server checks the ports on its first start.
        auto fresh = std::make_shared<TRenovaSvr>();
        SharedLogSink freshLog;
        fresh->CreatLogCtrl(&freshLog);
        PortHolder holder;
        QVERIFY(holder.Hold(69));
        QVERIFY(!fresh->StartServer());
        QCOMPARE(freshLog.Lines().size(), 1);
        QVERIFY2(freshLog.Lines()[0].endsWith(
                     QStringLiteral(" | Port is occupied\r\nPort: 69\r\nProcess ID: %1\r\nPath: %2")
                         .arg(holder.Pid())
                         .arg(holder.Path())),
                 qPrintable(freshLog.Lines()[0]));
        QVERIFY(!fresh->GetbServerActive());
        holder.Release();
        // Addresses unchanged: no second check, and now the ports open.
        QVERIFY(fresh->StartServer());
        QCOMPARE(freshLog.Lines().size(), 1);
    }
};

QTEST_MAIN(TestNetUpgrade)
#include "tst_NetUpgrade.moc"
