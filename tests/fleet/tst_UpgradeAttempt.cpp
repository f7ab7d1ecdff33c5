// One module's upgrade attempt as tarvo runs it, against a recording server whose notifications
// come on a thread of their own: the typed news of each step in order, and the one end it tells
// on its home thread, whichever way the attempt ends.
#include "RecordingRenovaSvr.h"
#include "uUpgradeAttempt.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cstring>
#include <thread>

namespace {

using TNews = TRenovaAttempt::TStepNews;

const QString DevMac = QStringLiteral("0A1B2C3D4E5F");
const QString DevIp = QStringLiteral("198.18.1.2");
const QString SvrIp = QStringLiteral("198.18.1.1");
// The same peer is given with the read request and the transfer's end, so both concern one client.
const TPeerInfo Device{DevIp, 1234};

// A boot loader's request, as the server hands it on.
TBootpPacket Request(const QByteArray& AMac = QByteArray::fromHex("0A1B2C3D4E5F"),
                     const QByteArray& ATag = "TRV1")
{
    TBootpPacket request;
    request.ucOp = BootRequest;
    request.ucHType = HTypeEthernet;
    request.ucHLen = 6;
    // memcpy takes six bytes of the address and four of the tag whatever the arrays hold, so a
    // caller must pass at least that many.
    std::memcpy(request.pucCHAddr, AMac.constData(), 6);
    std::memcpy(request.pcSName, ATag.constData(), 4);
    return request;
}

TrSocketBinding FromBootLoader()
{
    TrSocketBinding binding;
    binding.IP = SvrIp;
    binding.Port = 67;
    binding.PeerIP = QStringLiteral("0.0.0.0");
    binding.PeerPort = 68;
    binding.BindIndex = 1;
    return binding;
}

// Steps count from 0 here, while the captions count from 1: news of step 0 goes with the caption
// "1. Enter upgrade state". The comparison operator lets QCOMPARE compare whole lists.
struct TNewsItem
{
    int iStep;
    TNews News;
    bool operator==(const TNewsItem& AOther) const { return iStep == AOther.iStep && News == AOther.News; }
};

} // namespace

// Makes the list usable as a column type for addColumn and QFETCH. The macro has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<TNewsItem>)

namespace QTest {
// QCOMPARE prints differing items through this, as step and news number joined by a colon. QtTest
// frees the result with delete[], so it must come from qstrdup.
template <> char* toString(const TNewsItem& AItem)
{
    return qstrdup(QByteArray::number(AItem.iStep) + ':' + QByteArray::number(int(AItem.News)));
}
} // namespace QTest

// Each test starts an attempt, plays the server's part from a worker thread, then lets the main
// thread's event loop deliver the end. News may arrive on the worker, so newsLock guards news and
// captions; ends needs no lock because its callback checks that it runs on home's thread.
class TestUpgradeAttempt : public QObject
{
    Q_OBJECT

    // What the server does to the attempt after the wake-up, on its own thread.
    enum TRun
    {
        runTransferred,
        runTransferFailed,
        runWrongTag,
        // This run matches none of the worker's conditions, so the attempt hears nothing and has
        // to end by its count-down.
        runNoBootpRequest,
        runNoReadRequest,
    };

    QTemporaryDir dir;
    std::shared_ptr<RecordingRenovaSvr> svr;
    QMutex newsLock;
    QList<TNewsItem> news;
    QStringList captions;
    QList<TUpgradeAttempt::TEnd> ends;
    QObject home;
    std::unique_ptr<TUpgradeAttempt> attempt;

    // The file begins with TRV1, the tag Request() sends by default; a request tagged TRV2
    // therefore does not match it. The file is closed, and so flushed, when the function returns.
    QString firmware()
    {
        const QString path = dir.filePath("fw.bin");
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(QByteArray("TRV1") + QByteArray(1024, 'x'));
        return path;
    }

    void start(int AiWaitSeconds)
    {
        attempt = std::make_unique<TUpgradeAttempt>(
            svr, AiWaitSeconds, &home,
            [this](int AIndex, TNews ANews, const QString& ACaption) {
                // Both lists grow under one lock, so the last caption belongs to the last news.
                QMutexLocker lock(&newsLock);
                news << TNewsItem{AIndex, ANews};
                captions << ACaption;
            },
            [this](const TUpgradeAttempt::TEnd& AEnd) {
                // On the wrong thread QCOMPARE fails and leaves the lambda, so that end is not
                // added to ends.
                QCOMPARE(QThread::currentThread(), home.thread());
                ends << AEnd;
            });
        QVERIFY(attempt->StartUp(firmware(), DevMac, DevIp, SvrIp, 1));
    }

    // Joining before returning means the notifications have been made when the test goes on, and
    // lets the job use the caller's local variables by reference.
    static void OffThread(const std::function<void()>& AJob)
    {
        std::thread worker(AJob);
        worker.join();
    }

    // The count-down, once a second as the program runs it, until the attempt has told its end.
    void countDownToTheEnd()
    {
        QTimer countDown;
        connect(&countDown, &QTimer::timeout, this, [this] { attempt->TimerGlbTimer(); });
        // The tick here is 100 ms, so a run-out is noticed soon after it is due. QTRY keeps the
        // event loop turning, which both the timer and the delivery of the end need.
        countDown.start(100);
        QTRY_VERIFY_WITH_TIMEOUT(!ends.isEmpty(), 10000);
    }

private slots:
    // QtTest calls this before each data row too, so no news or end carries over from the row
    // before.
    void init()
    {
        svr = std::make_shared<RecordingRenovaSvr>();
        news.clear();
        captions.clear();
        ends.clear();
    }
    // The callbacks capture this test and write to its lists, so the attempt goes before the next
    // init clears them.
    void cleanup() { attempt.reset(); }

    void eachWayOfEndingIsToldOnceWithItsNews_data()
    {
        QTest::addColumn<int>("run");
        QTest::addColumn<QList<TNewsItem>>("expectedNews");
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<bool>("timedOut");
        QTest::addColumn<QString>("failedStep");
        QTest::addColumn<bool>("transferring");

        const QList<TNewsItem> granted{{0, TNews::Done}, {1, TNews::Done}, {2, TNews::Transferring}};
        // Another module's request is told as news of step 1 before step 0 is done, and must not
        // stop the attempt from accepting its own module's request afterwards.
        QTest::newRow("transferred: success, after another module's request")
            << int(runTransferred)
            << (QList<TNewsItem>{{1, TNews::OtherMac}} + granted + QList<TNewsItem>{{2, TNews::Done}}) << true
            << false << QString() << true;
        QTest::newRow("transfer failed: failed, not timed out")
            << int(runTransferFailed) << (granted + QList<TNewsItem>{{2, TNews::TransferFailed}}) << false
            << false << QStringLiteral("3. Transfer the file(failure)") << true;
        // A wrong tag gives a single item of news: step 0 is not told as done first.
        QTest::newRow("wrong firmware tag: failed at the check")
            << int(runWrongTag) << QList<TNewsItem>{{1, TNews::TagMismatch}} << false << false
            << QStringLiteral("2. Verify upgrade info(Firmware does not match)") << false;
        QTest::newRow("no BOOTP request: timed out at the first step")
            << int(runNoBootpRequest) << QList<TNewsItem>{{0, TNews::TimedOut}} << false << true
            << QStringLiteral("1. Enter upgrade state(Timeout0s,failure)") << false;
        QTest::newRow("no read request: timed out at the second step")
            << int(runNoReadRequest) << QList<TNewsItem>{{0, TNews::Done}, {1, TNews::TimedOut}} << false
            << true << QStringLiteral("2. Verify upgrade info(Timeout0s,failure)") << false;
    }
    void eachWayOfEndingIsToldOnceWithItsNews()
    {
        QFETCH(int, run);
        QFETCH(QList<TNewsItem>, expectedNews);
        QFETCH(bool, succeeded);
        QFETCH(bool, timedOut);
        QFETCH(QString, failedStep);
        QFETCH(bool, transferring);

        // A wait of no seconds runs out as soon as a whole second has passed.
        start(0);
        // These are declared outside the worker's job so that the stream stays alive after the
        // read request, until the test function ends.
        bool grant = false;
        std::unique_ptr<QIODevice> stream;
        OffThread([&] {
            if (run == runTransferred)
                svr->NotifyBootpPkt(Request(QByteArray::fromHex("112233445566")), FromBootLoader());
            if (run == runWrongTag)
                svr->NotifyBootpPkt(Request(QByteArray::fromHex("0A1B2C3D4E5F"), "TRV2"), FromBootLoader());
            // The runs share one sequence and stop at different points: runNoReadRequest ends
            // here, while the two transfer runs go on to the read request and the result.
            if (run == runTransferred || run == runTransferFailed || run == runNoReadRequest)
                svr->NotifyBootpPkt(Request(), FromBootLoader());
            if (run == runTransferred || run == runTransferFailed)
                svr->NotifyReadFile(Device, grant, stream);
            if (run == runTransferred || run == runTransferFailed)
                svr->NotifyTftpTransferComplete(run == runTransferred, Device);
        });
        // The two timeout runs need ticks to end. The others have been decided by a notification,
        // and just need the event loop to bring the end to the home thread.
        if (run == runNoBootpRequest || run == runNoReadRequest) {
            countDownToTheEnd();
        } else {
            QTRY_VERIFY(!ends.isEmpty());
        }
        // Whatever comes later, the end has been told.
        attempt->TimerGlbTimer();
        // A late success must neither add a second end nor turn a failed one into a success;
        // processEvents would deliver such an end before the checks.
        OffThread([&] { svr->NotifyTftpTransferComplete(true, Device); });
        QCoreApplication::processEvents();

        QMutexLocker lock(&newsLock);
        QList<TNewsItem> told = news;
        // The count-down's seconds are news too, but how many there are depends on the clock.
        told.removeIf([](const TNewsItem& AItem) { return AItem.News == TNews::CountDown; });
        QCOMPARE(told, expectedNews);
        QCOMPARE(ends.size(), 1);
        QCOMPARE(ends[0].bSucceeded, succeeded);
        QCOMPARE(ends[0].bTimedOut, timedOut);
        QCOMPARE(ends[0].sFailedStep, failedStep);
        // Captions are not filtered as the news is, so this also shows that the tick after the end
        // added no caption.
        if (!failedStep.isEmpty())
            QCOMPARE(captions.last(), failedStep);
        // Transferring() stays true after the end for both transfer runs, failed or not: it tells
        // that the transfer was reached, not that it is still running.
        QCOMPARE(attempt->Transferring(), transferring);
        QVERIFY(!attempt->bEnable());
    }

    void aStoppedAttemptTellsNoEnd()
    {
        // The fleet ends a stopped unit itself: the attempt's stop is no failure of a step.
        start(30);
        // With a wait of 30 seconds and no ticks or notifications, an end seen here could come
        // from the stop alone.
        attempt->SetbEnable(false);
        QCoreApplication::processEvents();
        QVERIFY(ends.isEmpty());
        QVERIFY(news.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUpgradeAttempt)
#include "tst_UpgradeAttempt.moc"
