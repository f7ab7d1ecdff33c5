/*
 * Runs a serial port control against a pseudo-terminal and checks opening, closing, log lines,
 * sending, the cutting of received bytes into chunks and the loss of the line. For each test init
 * builds a new far end, log sink and control; received data then lands in chunks through the
 * callback, and log entries land in the sink. Reception needs the event loop, so tests wait with
 * qWait or the QTRY macros before they compare.
 */
#include "PtyFarEnd.h"
#include "RecordingLogSink.h"
#include "uCommCtrl.h"
#include "uRichEditCtrl.h"

#include <QtTest>
#include <sys/resource.h>

namespace {

// User plus system time of the whole process, so work on other threads counts too. For example, 1
// s and 250000 us give 1250.
qint64 CpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

} // namespace

class TestCommCtrl : public QObject
{
    Q_OBJECT

    std::unique_ptr<PtyFarEnd> farEnd;
    std::unique_ptr<RecordingLogSink> sink;
    std::unique_ptr<TCommCtrl> comm;
    QList<QByteArray> chunks;

    // Opening writes a log line of its own; it is dropped here so that a test compares only what
    // follows.
    void OpenAt(quint32 AiBaud)
    {
        comm->SetComName(farEnd->SlavePath());
        comm->SetBaudRate(AiBaud);
        QVERIFY(comm->Open());
        sink->entries.clear();
    }

private slots:
    void init()
    {
        farEnd = std::make_unique<PtyFarEnd>();
        QVERIFY(farEnd->IsOpen());
        sink = std::make_unique<RecordingLogSink>();
        comm = std::make_unique<TCommCtrl>();
        comm->CreatLogCtrl(sink.get());
        chunks.clear();
        comm->SetOnMyRcvData([this](TCommCtrl*, const QByteArray& AData) { chunks << AData; });
    }

    void cleanup()
    {
        // The control goes first: it was handed a raw pointer to the sink and may still have the
        // far end's slave open.
        comm.reset();
        sink.reset();
        farEnd.reset();
    }

    // The interval shrinks as the rate grows, down to 21 ms at 20000 baud, then jumps to 100 ms at
    // 20001.
    void readIntervalFollowsTheBaudRate_data()
    {
        QTest::addColumn<quint32>("baud");
        QTest::addColumn<quint32>("intervalMs");
        QTest::newRow("1200 and below") << 1200u << 250u;
        QTest::newRow("2400") << 2400u << 236u;
        QTest::newRow("9600") << 9600u << 148u;
        QTest::newRow("19200") << 19200u << 31u;
        QTest::newRow("20000") << 20000u << 21u;
        QTest::newRow("above 20000") << 20001u << 100u;
        QTest::newRow("115200") << 115200u << 100u;
    }

    void readIntervalFollowsTheBaudRate()
    {
        QFETCH(quint32, baud);
        QFETCH(quint32, intervalMs);
        QCOMPARE(GetReadIntervalTimeout(baud), intervalMs);
    }

    // The last number in the brackets is the read interval in ms that belongs to the baud rate,
    // 100 or 148 here.
    void openAndCloseWriteTheirLines_data()
    {
        QTest::addColumn<quint32>("baud");
        QTest::addColumn<QString>("settings");
        QTest::newRow("115200") << 115200u << " (115200,None,_8,_1,100) Opend ";
        QTest::newRow("9600") << 9600u << " (9600,None,_8,_1,148) Opend ";
    }

    void openAndCloseWriteTheirLines()
    {
        QFETCH(quint32, baud);
        QFETCH(QString, settings);
        const QString name = farEnd->SlavePath();
        comm->SetComName(name);
        comm->SetBaudRate(baud);
        // This 50 does not survive Open, which sets the interval from the baud rate.
        comm->SetReadIntervalTimeout(50);

        QVERIFY(comm->Open());
        QVERIFY(comm->OpenStatus());
        QCOMPARE(comm->ReadIntervalTimeout(), GetReadIntervalTimeout(baud));
        QCOMPARE(comm->LogCtrl()->Whois(), name);
        QVERIFY(comm->Close());
        QVERIFY(!comm->OpenStatus());
        // Closing a closed port succeeds and writes its line again, which is why the closing line
        // is expected twice.
        QVERIFY(comm->Close());

        const QString closed = "Serial port " + name + " closed";
        QCOMPARE(sink->Messages(), (QStringList{name + settings, closed, closed}));
        QCOMPARE(comm->LogCtrl()->Whois(), QString());
    }

    void missingPortFailsToOpen()
    {
        const QString name = QDir::temp().filePath("no-such-port");
        comm->SetComName(name);
        QVERIFY(!comm->Open());
        QVERIFY(!comm->OpenStatus());
        QCOMPARE(sink->Messages(), QStringList{name + " Open Failure "});
        QCOMPARE(sink->entries.last().message.color, QColor(255, 0, 0));
        QCOMPARE(comm->LogCtrl()->Whois(), QString());
    }

    void sendingNeedsAnOpenPortAndSomethingToSend()
    {
        // This refusal leaves no trace in the compared log, because OpenAt clears the sink; the
        // two failure lines come from the empty and the oversized send.
        QVERIFY(!comm->SendStr("AT+WMODE\r\n"));
        OpenAt(115200);
        QVERIFY(!comm->SendStr(QByteArray()));
        // Longer than one send can carry: refused whole, never cut short.
        QVERIFY(!comm->SendStr(QByteArray(70000, 'x')));
        QCOMPARE(sink->Messages(), (QStringList{"Send failure !", "Send failure !"}));
        QVERIFY(comm->SendStr("AT+WMODE\r\n"));
        QCOMPARE(farEnd->ReadAtLeast(10, 2000), QByteArray("AT+WMODE\r\n"));
    }

    void dataIsLoggedAsTheLogCtrlAsks_data()
    {
        QTest::addColumn<int>("hexAsc");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("hex") << int(haHex) << QStringList{"41 54 0D 0A ", "61 "};
        QTest::newRow("text") << int(haAsc) << QStringList{"AT\r\n", "a"};
        QTest::newRow("both, hex first")
            << int(haUnknow) << QStringList{"41 54 0D 0A ", "AT\r\n", "61 ", "a"};
    }

    void dataIsLoggedAsTheLogCtrlAsks()
    {
        QFETCH(int, hexAsc);
        QFETCH(QStringList, lines);
        OpenAt(115200);
        comm->LogCtrl()->SetDataHexAscType(THexAscType(hexAsc));

        QVERIFY(comm->SendStr("AT\r\n"));
        farEnd->Write("a");
        // The log is compared only once the received byte has reached the callback; by then its
        // lines must be written.
        QTRY_COMPARE(chunks.size(), 1);

        QCOMPARE(sink->Messages(), lines);
        // Sent data is logged in blue, received data in green.
        QCOMPARE(sink->entries.first().message.color, QColor(0, 0, 255));
        QCOMPARE(sink->entries.last().message.color, QColor(0, 128, 0));
        QVERIFY(sink->entries.first().head.text.contains("[" + farEnd->SlavePath() + "]"));
    }

    void longBurstIsCutIntoFullChunks()
    {
        OpenAt(115200);
        QByteArray burst;
        // With a period of 251 the pattern does not line up with the 1024-byte chunks: the byte at
        // offset 1024 is 20, not 0, so a lost or repeated block would show.
        for (int i = 0; i < 1500; ++i)
            burst.append(char(i % 251));

        farEnd->Write(burst);

        // A chunk is handed over when it reaches 1024 bytes; the remaining 1500 - 1024 = 476
        // follow as a second one.
        QTRY_COMPARE(chunks.size(), 2);
        QCOMPARE(chunks[0].size(), 1024);
        QCOMPARE(chunks[1].size(), 476);
        QCOMPARE(chunks[0] + chunks[1], burst);
    }

    void pauseLongerThanTheReadIntervalSplitsAReply_data()
    {
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<QList<QByteArray>>("expected");
        // At 9600 baud a chunk ends after 148 ms without a byte.
        QTest::newRow("short pause") << 40 << QList<QByteArray>{"\r\n+WMODE:FP\r\n\r\nOK\r\n"};
        QTest::newRow("long pause") << 400 << QList<QByteArray>{"\r\n+WMODE:", "FP\r\n\r\nOK\r\n"};
    }

    void pauseLongerThanTheReadIntervalSplitsAReply()
    {
        QFETCH(int, pauseMs);
        QFETCH(QList<QByteArray>, expected);
        OpenAt(9600);

        farEnd->Write("\r\n+WMODE:");
        QTest::qWait(pauseMs);
        farEnd->Write("FP\r\n\r\nOK\r\n");

        // Only a pause ends the last chunk, so the wait has to be well above 148 ms; an unwanted
        // extra chunk would show up as well.
        QTest::qWait(400);
        QCOMPARE(chunks, expected);
    }

    void lostLineReleasesThePortAndKeepsItsStatus()
    {
        // The port is opened through a symlink, so its name stays the same when another
        // pseudo-terminal takes the place of the first.
        const QString link = QDir::temp().filePath("line0");
        QVERIFY(farEnd->LinkAs(link));
        comm->SetComName(link);
        QVERIFY(comm->Open());

        farEnd->Close();
        QTRY_VERIFY(sink->Messages().contains("Serial port " + link + " lost"));
        // A lost line still counts as open although sending is refused; the later Open has to work
        // without a Close in between.
        QVERIFY(comm->OpenStatus());
        QVERIFY(!comm->SendStr("AT\r\n"));
        // Nothing may keep polling the dead line.
        const qint64 cpuBefore = CpuMs();
        QTest::qWait(500);
        // A loop spinning on the dead descriptor would burn close to 500 ms of CPU time during
        // this wait.
        QCOMPARE_LT(CpuMs() - cpuBefore, 50);

        farEnd = std::make_unique<PtyFarEnd>();
        QVERIFY(farEnd->LinkAs(link));
        QVERIFY(comm->Open());
        farEnd->Write("+OK");
        QTRY_COMPARE(chunks, QList<QByteArray>{"+OK"});
    }
};

QTEST_GUILESS_MAIN(TestCommCtrl)
#include "tst_CommCtrl.moc"
