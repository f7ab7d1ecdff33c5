// The upgrade dialog against a recording server: the checks before an attempt, the BOOTP decision
// and its reply, the grant of the read request, the steps' captions, the waits and closing.
#include "RecordingRenovaSvr.h"
#include "uDevRenova.h"
#include "uRenovaSvr.h"
#include "uSettings.h"
#include "uStepPathBar.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>

namespace {

const QString DevMac = QStringLiteral("0A1B2C3D4E5F");
const QString DevIp = QStringLiteral("198.18.1.2");
const QString SvrIp = QStringLiteral("198.18.1.1");

// A request as a boot loader without an address sends it.
TBootpPacket Request(const QByteArray& AMac = QByteArray::fromHex("0A1B2C3D4E5F"),
                     const QByteArray& ATag = "TRV1")
{
    // Offset 0 marks a request, 1 and 2 give Ethernet with six address bytes, 4 holds the
    // transaction number, 28 the MAC and 44 the four-byte tag that is matched against the start of
    // the firmware file.
    QByteArray data(300, '\0');
    data[0] = 1;
    data[1] = 1;
    data[2] = 6;
    data.replace(4, 4, QByteArray::fromHex("CAFEF00D"));
    data.replace(28, 6, AMac);
    data.replace(44, 4, ATag);
    // The result is dereferenced unchecked, so the bytes above must stay a packet that
    // AcceptBootpRequest takes.
    return *AcceptBootpRequest(data);
}

// Port 67 and SvrIp are the server's side. The callers vary the peer, since the dialog decides by
// the peer's address and port.
TrSocketBinding From(const QString& APeerIP, quint16 APeerPort, int AIndex = 1)
{
    TrSocketBinding binding;
    binding.IP = SvrIp;
    binding.Port = 67;
    binding.PeerIP = APeerIP;
    binding.PeerPort = APeerPort;
    binding.BindIndex = AIndex;
    return binding;
}

// Runs AJob on a thread of its own, as the server's callbacks come.
void OffGuiThread(const std::function<void()>& AJob)
{
    std::thread worker(AJob);
    // Joining means the callback has finished on return, so locals caught by reference stay valid.
    // What it hands to the window may still be queued, which is why captions and buttons are
    // mostly awaited with QTRY.
    worker.join();
}

} // namespace

// Each test drives real dialogs against a server double that records wake-ups and replies and lets
// the test play the device by calling the Notify methods. bEnable() tells whether an attempt is
// running.
class TestDevRenova : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    std::shared_ptr<RecordingRenovaSvr> svr;
    std::unique_ptr<TFrmDevRenova> dlg;

    QString file(const QString& AName, const QByteArray& AData)
    {
        // The same name gives the same path and the content is overwritten, so firmware() can be
        // called again just to get its path. The data reaches the disk when the local QFile is
        // destroyed.
        const QString path = dir.filePath(AName);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(AData);
        return path;
    }
    QString firmware() { return file("fw.bin", QByteArray("TRV1") + QByteArray(1024, 'x')); }
    // The widgets are found by object name, so renaming one in the dialog makes these helpers
    // return null.
    TStepPathBar* bar() { return dlg->findChild<TStepPathBar*>("RzPathBar1"); }
    QString caption(int AStep) { return bar()->Caption(AStep); }
    QPushButton* startButton() { return dlg->findChild<QPushButton*>("cxButtonStartUp"); }
    QCheckBox* noChkMac() { return dlg->findChild<QCheckBox*>("cxCheckBoxNoChkMac"); }

    // Fills the dialog for the device and presses the start button.
    void start(const QString& AFile, int AWaitSeconds = 30)
    {
        dlg = std::make_unique<TFrmDevRenova>(nullptr, svr, AWaitSeconds);
        // The MAC goes in with lower case and blanks, while the tests expect it normalised. The
        // last argument, 1, is the binding index that turns up in the recorded wake-up.
        dlg->ParamInit(AFile, QStringLiteral("0a 1b 2c 3d 4e 5f"), DevIp, SvrIp, 1);
        QTest::mouseClick(startButton(), Qt::LeftButton);
    }

private slots:
    // The settings must exist before init() assigns to *IniRenova, and they live in the temporary
    // directory, away from a user's own.
    void initTestCase() { CreateSettings(dir.filePath("Cfg.ini")); }
    void cleanupTestCase() { FreeSettings(); }

    void init()
    {
        *IniRenova = TIniRenova();
        // Despite its name, true ticks the box for not checking the MAC, so false here means that
        // the MAC is checked.
        IniRenova->RenovaChkMac = false;
        svr = std::make_shared<RecordingRenovaSvr>();
    }
    // The dialog goes before the next init() replaces the server, so nothing is left registered
    // from one test to the next.
    void cleanup() { dlg.reset(); }

    void formShowsItsTextsAndBareStepNames()
    {
        dlg = std::make_unique<TFrmDevRenova>(nullptr, svr);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Firmware upgrade"));
        QCOMPARE(noChkMac()->text(), QStringLiteral("Do not veify MAC"));
        QCOMPARE(startButton()->text(), QStringLiteral("Start upgrade"));
        QCOMPARE(startButton()->size(), QSize(114, 99));
        // The bare captions are the base text; results and waits are shown in parentheses appended
        // to them.
        QCOMPARE(caption(0), QStringLiteral("1. Enter upgrade state"));
        QCOMPARE(caption(1), QStringLiteral("2. Verify upgrade info"));
        QCOMPARE(caption(2), QStringLiteral("3. Transfer the file"));
    }

    void startWakesTheDeviceAndKeepsTheSettings()
    {
        IniRenova->RenovaChkMac = true;
        start(firmware());
        // The field shows upper-case pairs, while the wake-up and the stored setting carry the
        // twelve digits without blanks.
        QCOMPARE(dlg->findChild<QLineEdit*>("cxTextEditDevMac")->text(), QStringLiteral("0A 1B 2C 3D 4E 5F"));
        QVERIFY(noChkMac()->isChecked());
        QCOMPARE(svr->wakeUps, QStringList{"0A1B2C3D4E5F 198.18.1.2 1"});
        QVERIFY(svr->active);
        QVERIFY(dlg->bEnable());
        QVERIFY(!startButton()->isEnabled());
        QCOMPARE(IniRenova->RenovaDevMac, DevMac);
        QCOMPARE(IniRenova->RenovaDevIp, DevIp);
        QCOMPARE(IniRenova->RenovaLoIp, SvrIp);
        // firmware() writes the same content again and returns the path the attempt was started
        // with.
        QCOMPARE(IniRenova->RenovaPath, firmware());
        QVERIFY(IniRenova->RenovaChkMac);
    }

    // Each row breaks one value and keeps the others good, so a refusal can be traced to that
    // value.
    void startUpRefuses_data()
    {
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("devIp");
        QTest::addColumn<QString>("svrIp");
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::newRow("11-digit MAC") << "0A1B2C3D4E5" << DevIp << SvrIp << QByteArray("TRV1xxxx");
        QTest::newRow("MAC with a G") << "0A1B2C3D4E5G" << DevIp << SvrIp << QByteArray("TRV1xxxx");
        QTest::newRow("device IP part of 256") << DevMac << "198.18.1.256" << SvrIp << QByteArray("TRV1xxxx");
        QTest::newRow("local IP with three parts") << DevMac << DevIp << "198.18.1" << QByteArray("TRV1xxxx");
        QTest::newRow("no such file") << DevMac << DevIp << SvrIp << QByteArray();
        // Three bytes cannot hold the four-byte tag. Exactly four are enough to start, as
        // fourByteFileStartsButIsNotGranted shows.
        QTest::newRow("3-byte file") << DevMac << DevIp << SvrIp << QByteArray("TRV");
    }
    void startUpRefuses()
    {
        QFETCH(QString, mac);
        QFETCH(QString, devIp);
        QFETCH(QString, svrIp);
        QFETCH(QByteArray, content);
        const QString path = content.isEmpty() ? dir.filePath("missing.bin") : file("short.bin", content);
        dlg = std::make_unique<TFrmDevRenova>(nullptr, svr);
        QVERIFY(!dlg->StartUp(path, mac, devIp, svrIp, 0));
        QVERIFY(svr->wakeUps.isEmpty());
        QVERIFY(!dlg->bEnable());
        // A refused start must not claim the device address, or other dialogs would be kept from
        // using it.
        QCOMPARE(dlg->GetDevIp(), QString());
    }

    void addressHeldByAnotherDialogIsRefused()
    {
        start(firmware());
        TFrmDevRenova second(nullptr, svr);
        // The MAC differs, so the shared device address alone causes the refusal, and the server
        // gets no second wake-up.
        QVERIFY(!second.StartUp(firmware(), "112233445566", DevIp, SvrIp, 0));
        QCOMPARE(second.GetDevIp(), QString());
        QCOMPARE(svr->wakeUps.size(), 1);
    }

    void secondStartAfterAFailedAttemptStartsAgain()
    {
        start(firmware());
        OffGuiThread([&] {
            // The MAC is right but the tag is TRV2 where the file begins with TRV1, which ends the
            // attempt at step two.
            svr->NotifyBootpPkt(Request(QByteArray::fromHex("0A1B2C3D4E5F"), "TRV2"), From("0.0.0.0", 68));
        });
        QTRY_VERIFY(startButton()->isEnabled());
        QVERIFY(bar()->Failed(1));
        // The dialog still knows its device address from the first attempt, but that must not
        // count as held by another. The new attempt also clears the failure mark and caption.
        QTest::mouseClick(startButton(), Qt::LeftButton);
        QCOMPARE(svr->wakeUps.size(), 2);
        QVERIFY(dlg->bEnable());
        QVERIFY(!startButton()->isEnabled());
        QCOMPARE(caption(1), QStringLiteral("2. Verify upgrade info"));
        QVERIFY(!bar()->Failed(1));
    }

    void matchingRequestIsAnsweredFromItsBinding()
    {
        start(firmware());
        OffGuiThread([&] { svr->NotifyBootpPkt(Request(), From("0.0.0.0", 68, 1)); });
        QCOMPARE(svr->replies.size(), 1);
        QCOMPARE(svr->replies[0].BindingIndex, 1);
        QByteArray expected = Request().ArrByte();
        expected[0] = 2;
        expected.replace(12, 12, QByteArray::fromHex("C6120102C6120102C6120101"));
        // Compared as hex text so that a mismatch can be read in the test output.
        QCOMPARE(svr->replies[0].Packet.toHex(' '), expected.toHex(' '));
        QTRY_COMPARE(caption(0), QStringLiteral("1. Enter upgrade state(success)"));
        QVERIFY(dlg->bEnable());
    }

    void requestIsIgnoredOrRefused_data()
    {
        QTest::addColumn<TBootpPacket>("packet");
        QTest::addColumn<QString>("peer");
        QTest::addColumn<quint16>("port");
        QTest::addColumn<QString>("step2");
        QTest::addColumn<bool>("ends");
        const QString bare = QStringLiteral("2. Verify upgrade info");
        QTest::newRow("from a configured address")
            << Request() << "198.18.1.50" << quint16(68) << bare << false;
        QTest::newRow("from port 1068") << Request() << "0.0.0.0" << quint16(1068) << bare << false;
        QTest::newRow("another MAC") << Request(QByteArray::fromHex("112233445566")) << "0.0.0.0"
                                     << quint16(68) << bare + "(MAC does not match)" << false;
        QTest::newRow("another tag") << Request(QByteArray::fromHex("0A1B2C3D4E5F"), "TRV2") << "0.0.0.0"
                                     << quint16(68) << bare + "(Firmware does not match)" << true;
    }
    void requestIsIgnoredOrRefused()
    {
        QFETCH(TBootpPacket, packet);
        QFETCH(QString, peer);
        QFETCH(quint16, port);
        QFETCH(QString, step2);
        QFETCH(bool, ends);
        start(firmware());
        OffGuiThread([&] { svr->NotifyBootpPkt(packet, From(peer, port)); });
        // In the two ignored rows the caption already matches, so this returns at once. The checks
        // below still hold good, as the callback has finished by then.
        QTRY_COMPARE(caption(1), step2);
        QVERIFY(svr->replies.isEmpty());
        QCOMPARE(bar()->Failed(1), ends);
        QCOMPARE(dlg->bEnable(), !ends);
        // In rows that do not end the attempt the button is already disabled, so this passes
        // without waiting.
        QTRY_COMPARE(startButton()->isEnabled(), ends);
    }

    void anyMacIsAnsweredWhenTheBoxIsTicked()
    {
        start(firmware());
        // Ticked after the start: the box counts as it stands when the request comes in, not as it
        // stood at the start.
        noChkMac()->setChecked(true);
        OffGuiThread(
            [&] { svr->NotifyBootpPkt(Request(QByteArray::fromHex("112233445566")), From("0.0.0.0", 68)); });
        QCOMPARE(svr->replies.size(), 1);
    }

    void readRequestOfTheDeviceGetsTheFileWithoutItsTag()
    {
        start(firmware());
        bool grant = false;
        // A grant hands the open stream over to the caller; after a refusal it must stay empty.
        std::unique_ptr<QIODevice> stream;
        // Before its BOOTP request is answered the device has no address to ask from.
        OffGuiThread([&] { svr->NotifyReadFile({DevIp, 1234}, grant, stream); });
        QVERIFY(!grant);
        QVERIFY(!stream);
        // A request that comes too early is refused but does not end the attempt.
        QVERIFY(dlg->bEnable());
        OffGuiThread([&] { svr->NotifyBootpPkt(Request(), From("0.0.0.0", 68)); });
        // The BOOTP request has been answered by now, so the wrong address alone is the reason for
        // this refusal.
        OffGuiThread([&] { svr->NotifyReadFile({"198.18.1.3", 1234}, grant, stream); });
        QVERIFY(!grant);
        QVERIFY(!stream);
        OffGuiThread([&] { svr->NotifyReadFile({DevIp, 1234}, grant, stream); });
        QVERIFY(grant);
        // The file holds the tag and 1024 bytes; the stream starts behind the tag.
        QCOMPARE(stream->readAll(), QByteArray(1024, 'x'));
        QTRY_COMPARE(caption(2), QStringLiteral("3. Transfer the file(Please wait patiently...)"));
        // The grant also completes step two, as asking for the file shows that the device took its
        // address.
        QCOMPARE(caption(1), QStringLiteral("2. Verify upgrade info(success)"));
    }

    void fourByteFileStartsButIsNotGranted()
    {
        // The file is the tag alone, which is enough for the start and the BOOTP match but leaves
        // nothing to send.
        start(file("tag.bin", "TRV1"));
        QVERIFY(dlg->bEnable());
        svr->NotifyBootpPkt(Request(), From("0.0.0.0", 68));
        bool grant = false;
        std::unique_ptr<QIODevice> stream;
        svr->NotifyReadFile({DevIp, 1234}, grant, stream);
        QVERIFY(!grant);
        QVERIFY(!stream);
    }

    void transferEndIsShownOnStepThree_data()
    {
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("caption");
        QTest::newRow("success") << true << "3. Transfer the file(success)";
        QTest::newRow("failure") << false << "3. Transfer the file(failure)";
    }
    void transferEndIsShownOnStepThree()
    {
        QFETCH(bool, success);
        QFETCH(QString, caption);
        start(firmware());
        svr->NotifyBootpPkt(Request(), From("0.0.0.0", 68));
        bool grant = false;
        std::unique_ptr<QIODevice> stream;
        // Port 1 becomes part of the granted transfer; the ends reported below differ from it
        // first in address, then in port.
        svr->NotifyReadFile({DevIp, 1}, grant, stream);
        // Only the end of the transfer it granted decides: not another address's, nor one from the
        // device's address that it never granted.
        OffGuiThread([&] { svr->NotifyTftpTransferComplete(success, {"198.18.1.3", 1}); });
        OffGuiThread([&] { svr->NotifyTftpTransferComplete(success, {DevIp, 2}); });
        QVERIFY(dlg->bEnable());
        OffGuiThread([&] { svr->NotifyTftpTransferComplete(success, {DevIp, 1}); });
        // The attempt is over as soon as the callback returns, while the caption and the button
        // follow through the event loop.
        QVERIFY(!dlg->bEnable());
        // The fetched column hides the method of the same name, hence this->.
        QTRY_COMPARE(this->caption(2), caption);
        QCOMPARE(bar()->Failed(2), !success);
        QTRY_VERIFY(startButton()->isEnabled());
    }

    void waitsCountDownAndTimeOut()
    {
        // With a wait of one second, both the count-down text and the time-out pass within the
        // test.
        start(firmware(), 1);
        QTRY_VERIFY(caption(0).endsWith(QStringLiteral("s,Please wait a moment)")));
        QTRY_COMPARE_WITH_TIMEOUT(caption(0), QStringLiteral("1. Enter upgrade state(Timeout1s,failure)"),
                                  4000);
        QVERIFY(bar()->Failed(0));
        QVERIFY(!dlg->bEnable());
        QVERIFY(startButton()->isEnabled());

        // The dialog is destroyed before svr is replaced, so the second half starts with an unused
        // server.
        dlg.reset();
        svr = std::make_shared<RecordingRenovaSvr>();
        start(firmware(), 1);
        // The answered request ends the first wait and starts the one of step two, so the time-out
        // now falls there and step one keeps its success.
        svr->NotifyBootpPkt(Request(), From("0.0.0.0", 68));
        QTRY_VERIFY(caption(1).endsWith(QStringLiteral("s,Please wait a moment)")));
        QTRY_COMPARE_WITH_TIMEOUT(caption(1), QStringLiteral("2. Verify upgrade info(Timeout1s,failure)"),
                                  4000);
        QCOMPARE(caption(0), QStringLiteral("1. Enter upgrade state(success)"));
    }

    // The count-down's tick is a second apart from the dialog's creation; a test that waited for it
    // would depend on how late a loaded machine delivers it, so the tick is taken at once.
    void firstSecondReadsThirtySeconds()
    {
        start(firmware());
        // Calls the timer's handler directly. The first tick shows the full 30 seconds, so the
        // count goes down only from the second.
        dlg->TimerGlbTimer();
        QCOMPARE(caption(0), QStringLiteral("1. Enter upgrade state(30s,Please wait a moment)"));
        // Since the tick was called by hand, the real timer is checked apart: it must exist, run,
        // and fire once a second.
        const auto* countDown = dlg->findChild<QTimer*>("TimerGlb");
        QVERIFY(countDown && countDown->isActive());
        QCOMPARE(countDown->interval(), 1000);
    }

    void twoDialogsBothSeeTheRequestAndServeOnlyTheirDevice()
    {
        start(firmware());
        TFrmDevRenova second(nullptr, svr);
        second.ParamInit(firmware(), "112233445566", "198.18.1.3", SvrIp, 0);
        QVERIFY(second.StartUp(firmware(), "112233445566", "198.18.1.3", SvrIp, 0));
        // Both dialogs get the request, but one reply is sent: the first dialog's MAC matches, and
        // the second just notes the mismatch.
        OffGuiThread([&] { svr->NotifyBootpPkt(Request(), From("0.0.0.0", 68)); });
        QCOMPARE(svr->replies.size(), 1);
        QTRY_COMPARE(second.findChild<TStepPathBar*>()->Caption(1),
                     QStringLiteral("2. Verify upgrade info(MAC does not match)"));
        OffGuiThread(
            [&] { svr->NotifyBootpPkt(Request(QByteArray::fromHex("112233445566")), From("0.0.0.0", 68)); });
        QCOMPARE(svr->replies.size(), 2);
        bool grant = false;
        std::unique_ptr<QIODevice> stream;
        // The server offers the read request to its dialogs, and the one whose device has this
        // address grants it.
        svr->NotifyReadFile({"198.18.1.3", 5}, grant, stream);
        QVERIFY(grant);
        QTRY_COMPARE(second.findChild<TStepPathBar*>()->Caption(2),
                     QStringLiteral("3. Transfer the file(Please wait patiently...)"));
        // The first dialog must not show a transfer that belongs to the other one.
        QCOMPARE(caption(2), QStringLiteral("3. Transfer the file"));
    }

    void requestsOfAnotherMacAreNotedOnce()
    {
        // A flood of other modules' requests costs one note, not a caption handed to the window each.
        struct NoteCounter : TFrmDevRenova
        {
            using TFrmDevRenova::TFrmDevRenova;
            // Atomic because StepShown also runs on the notifying thread: the count is read below
            // right after the join, with no events handled in between.
            std::atomic_int notes{0};
            void StepShown(int AIndex, const QString& ACaption, bool AFailed, bool ACurrent) override
            {
                notes += ACaption.endsWith(QStringLiteral("(MAC does not match)")) ? 1 : 0;
                TFrmDevRenova::StepShown(AIndex, ACaption, AFailed, ACurrent);
            }
        };
        NoteCounter counter(nullptr, svr);
        QVERIFY(counter.StartUp(firmware(), DevMac, DevIp, SvrIp, 1));
        OffGuiThread([&] {
            for (int i = 0; i < 1000; ++i)
                svr->NotifyBootpPkt(Request(QByteArray::fromHex("112233445566")), From("0.0.0.0", 68));
        });
        // 1000 foreign requests give one note, and the attempt must still be running to answer the
        // right device below.
        QCOMPARE(counter.notes.load(), 1);
        QVERIFY(counter.bEnable());
        OffGuiThread([&] { svr->NotifyBootpPkt(Request(), From("0.0.0.0", 68)); });
        QCOMPARE(svr->replies.size(), 1);
    }

    void closingUnregistersAndTheLastStopsTheServer()
    {
        start(firmware());
        QCOMPARE(svr->observers.size(), size_t(1));
        dlg->close();
        QVERIFY(svr->observers.empty());
        // With the last observer gone the server is stopped, and just once.
        QCOMPARE(svr->stops, 1);
        QVERIFY(!dlg->isVisible());
        // The running wait goes on on the hidden dialog.
        QVERIFY(dlg->bEnable());
    }

    void noNotificationReachesADialogThatClosedOrWent()
    {
        // Counts the requests that reach it, and those that come after it closed.
        struct CountingDialog : TFrmDevRenova
        {
            using TFrmDevRenova::TFrmDevRenova;
            std::atomic_int reached{0};
            std::atomic_int afterClose{0};
            std::atomic_bool closed{false};
            // Counts on the notifier's thread before passing the request on, hence the atomic
            // members.
            void HandleBootpPkt(const TBootpPacket& APacket, const TrSocketBinding& ABinding) override
            {
                ++reached;
                if (closed)
                    ++afterClose;
                TFrmDevRenova::HandleBootpPkt(APacket, ABinding);
            }
        };
        // The real server's observer list, walked on another thread while dialogs come and go.
        auto real = std::make_shared<TRenovaSvr>();
        std::atomic_bool stop{false};
        std::atomic_int rounds{0};
        std::thread notifier([&] {
            while (!stop) {
                // The MAC matches none of the dialogs, so they note the requests but stay in their
                // first wait.
                real->NotifyBootpPkt(Request(QByteArray::fromHex("112233445566")), From("0.0.0.0", 68));
                // Counted after the walk over the observers has ended, which the waits below rely
                // on.
                ++rounds;
            }
        });
        int reached = 0;
        for (int i = 0; i < 50; ++i) {
            auto dialog = std::make_unique<CountingDialog>(nullptr, real);
            // Each dialog gets an address of its own, so the check after closing cannot be met by
            // an earlier or later one.
            const QString ip = QStringLiteral("198.18.9.%1").arg(i);
            QVERIFY(dialog->StartUp(firmware(), DevMac, ip, SvrIp, 0));
            const int before = rounds;
            // Two more rounds are needed because one may have been under way already. With before
            // at 10, round 11 may have started before the dialog registered, but round 12 started
            // after it and must reach it.
            QTRY_VERIFY(rounds > before + 1);
            dialog->close();
            // Set after close() has returned, so a call still running during the close is not
            // counted as late.
            dialog->closed = true;
            const int atClose = rounds;
            // Again two rounds, so at least one full walk over the observers starts after the
            // close. The dialog is kept alive until then, so a late call would be counted rather
            // than hit a destroyed object.
            QTRY_VERIFY(rounds > atClose + 1);
            QCOMPARE(dialog->afterClose.load(), 0);
            QVERIFY(!real->ObserverDevIpExists(ip));
            reached += dialog->reached;
        }
        // The thread must be joined before its std::thread is destroyed, or the program would be
        // terminated.
        stop = true;
        notifier.join();
        // At least one request for each of the 50 dialogs; without this, a notifier that reached
        // no dialog would pass the checks above.
        QVERIFY(reached >= 50);
    }
};

// The dialogs are widgets, so this needs the full application object and its event loop.
QTEST_MAIN(TestDevRenova)
#include "tst_DevRenova.moc"
