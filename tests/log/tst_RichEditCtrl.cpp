// The log controller: head lines, looks of each line type, the data switch and thread safety.
#include "uRichEditCtrl.h"
#include "uSwitches.h"

#include <QMutex>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

namespace {

// Stands in for the log box and keeps entries in order of arrival. Writing takes the lock because
// several threads may call at once; the tests read the list without it, so they must do so only
// when no writer is running.
class RecordingSink : public TLogSink
{
public:
    void Write(const TLogEntry& entry) override
    {
        QMutexLocker locker(&lock);
        entries.append(entry);
    }
    QMutex lock;
    QVector<TLogEntry> entries;
};

// The patterns check the shape only, since the clock differs on each run: time is hours, minutes,
// seconds and three digits of milliseconds, all split by colons.
const QString timePattern = QStringLiteral("\\[\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d\\]");
const QString datePattern = QStringLiteral("\\[\\d\\d\\d\\d-\\d\\d-\\d\\d\\]");

} // namespace

class TestRichEditCtrl : public QObject
{
    Q_OBJECT

    RecordingSink* sink = nullptr;
    TRichEditCtrl* ctrl = nullptr;

private slots:
    void init()
    {
        // One test turns this global switch off, so it is set again before each test.
        gbShowStream = true;
        sink = new RecordingSink;
        ctrl = new TRichEditCtrl(sink, QString());
    }
    void cleanup() { delete sink; } // takes the controller with it

    void headFiltersHaveTheirByteValues()
    {
        // The named default and the filter a new controller starts with are different: 46 is 32 +
        // 8 + 4 + 2, while 42 lacks the 4. Tests that need the default therefore set it
        // themselves.
        QCOMPARE(DefaultHeadFilter.toByte(), quint8(46));
        QCOMPARE(ctrl->HeadFilter().toByte(), quint8(42));
        QCOMPARE(ctrl->HeadFontSize(), 8);
        QCOMPARE(ctrl->MsgFontSize(), 24);
        QCOMPARE(ctrl->DataHexAscType(), haHex);
    }

    void headLineFollowsTheFilter_data()
    {
        QTest::addColumn<quint8>("filter");
        QTest::addColumn<int>("lineType");
        QTest::addColumn<QString>("whois");
        QTest::addColumn<int>("hat");
        QTest::addColumn<QString>("headPattern"); // empty: no head line

        const quint8 all = TsetHeadType{htLineType, htHexAscType, htWhois, htDate, htTime}.toByte();
        // The parts follow a fixed order after the > sign: line type, whois, time, then the hex or
        // text mark. The default filter has no date.
        QTest::newRow("default filter, sent hex data")
            << DefaultHeadFilter.toByte() << int(ltTx) << "COM3" << int(haHex)
            << ">\\[Tx ->\\]\\[COM3\\]" + timePattern + "\\[Hex\\]";
        QTest::newRow("text data received")
            << DefaultHeadFilter.toByte() << int(ltRxOk) << "COM3" << int(haAsc)
            << ">\\[Rx <-\\]\\[COM3\\]" + timePattern + "\\[Asc\\]";
        // The filter asks for whois and the data mark, but a part with nothing to show is left out
        // without empty brackets.
        QTest::newRow("plain message shows no hex/text part")
            << DefaultHeadFilter.toByte() << int(ltWarn) << "" << int(haUnknow)
            << ">\\[Warn\\]" + timePattern;
        // The set names the data mark second, yet it comes last in the head: the order of the
        // parts does not depend on how the filter was built.
        QTest::newRow("date before time, mark last")
            << all << int(ltOk) << "who" << int(haHex)
            << ">\\[Success\\]\\[who\\]" + datePattern + timePattern + "\\[Hex\\]";
        QTest::newRow("every line type's head text")
            << TsetHeadType{htLineType}.toByte() << int(ltCustom) << "" << int(haUnknow) << ">\\[Custom\\]";
        QTest::newRow("empty filter: no head") << quint8(0) << int(ltHint) << "who" << int(haHex) << "";
        // The filter is not empty, but both of its parts are, so the entry has no head at all
        // instead of a bare > sign.
        QTest::newRow("only parts empty for this call: no head")
            << TsetHeadType{htWhois, htHexAscType}.toByte() << int(ltHint) << "" << int(haUnknow) << "";
        // 46 | 1 = 47: the other parts are still asked for, and htNull overrules them.
        QTest::newRow("htNull switches the head off")
            << quint8(DefaultHeadFilter.toByte() | 1) << int(ltTx) << "COM3" << int(haHex) << "";
    }
    void headLineFollowsTheFilter()
    {
        QFETCH(quint8, filter);
        QFETCH(int, lineType);
        QFETCH(QString, whois);
        QFETCH(int, hat);
        QFETCH(QString, headPattern);

        ctrl->SetHeadFilter(TsetHeadType::fromByte(filter));
        // The last argument is put in front of the message and never appears in the head.
        ctrl->AddLine("msg", TeLineType(lineType), whois, THexAscType(hat), "md:");

        // Head and message arrive together as one entry, which is what keeps them paired when
        // several threads write.
        QCOMPARE(sink->entries.size(), 1);
        const TLogEntry& entry = sink->entries.first();
        QCOMPARE(entry.message.text, QString("md:msg"));
        QCOMPARE(entry.hasHead, !headPattern.isEmpty());
        if (entry.hasHead) {
            // The pattern is anchored at both ends, so an extra part fails as surely as a missing
            // one.
            QVERIFY2(QRegularExpression("^" + headPattern + "$").match(entry.head.text).hasMatch(),
                     qPrintable(entry.head.text));
            QCOMPARE(entry.head.pointSize, 8);
            QVERIFY(!entry.head.bold);
            QVERIFY(!entry.head.color.isValid());
        }
    }

    void eachLineTypeHasItsLook_data()
    {
        QTest::addColumn<int>("lineType");
        QTest::addColumn<QColor>("color"); // invalid: window text
        QTest::addColumn<bool>("bold");
        QTest::newRow("sent: blue") << int(ltTx) << QColor(0, 0, 255) << false;
        QTest::newRow("received: green") << int(ltRxOk) << QColor(0, 128, 0) << false;
        QTest::newRow("error reply: red bold") << int(ltRxErr) << QColor(255, 0, 0) << true;
        QTest::newRow("other reply: window text bold") << int(ltRxOther) << QColor() << true;
        QTest::newRow("hint") << int(ltHint) << QColor() << true;
        QTest::newRow("warning: red bold") << int(ltWarn) << QColor(255, 0, 0) << true;
        QTest::newRow("success: green bold") << int(ltOk) << QColor(0, 128, 0) << true;
        QTest::newRow("custom") << int(ltCustom) << QColor() << true;
    }
    void eachLineTypeHasItsLook()
    {
        QFETCH(int, lineType);
        QFETCH(QColor, color);
        QFETCH(bool, bold);
        // A size other than the starting 24 shows that the message follows the setter.
        ctrl->SetMsgFontSize(12);
        ctrl->AddLine("x", TeLineType(lineType), QString(), haUnknow, QString());
        const TLogText& message = sink->entries.last().message;
        QCOMPARE(message.color, color);
        QCOMPARE(message.bold, bold);
        QCOMPARE(message.pointSize, 12);
    }

    void dataSwitchDropsOnlyDataLines()
    {
        // All four data types are tried: sent, received, error reply and other reply. They are
        // dropped before the sink, so neither a head nor an empty entry remains, while the warning
        // still passes.
        gbShowStream = false;
        ctrl->AddTx("AT+WMODE", haAsc);
        ctrl->AddRxOk("OK", haAsc);
        ctrl->AddLine("ERR", ltRxErr, "who", haAsc, QString());
        ctrl->AddLine("?", ltRxOther, "who", haAsc, QString());
        QVERIFY(sink->entries.isEmpty());
        ctrl->AddWarn("port lost");
        QCOMPARE(sink->entries.size(), 1);
        QVERIFY(sink->entries.first().hasHead);
        QCOMPARE(sink->entries.first().message.text, QString("port lost"));
    }

    void messageHelpersPickTheirWhois()
    {
        ctrl->SetHeadFilter(TsetHeadType{htWhois});
        ctrl->AddWarn("a");
        QVERIFY(!sink->entries.last().hasHead); // no own whois, none given

        ctrl->SetWhois("COM3");
        ctrl->AddHint("b", QString(), "pre ");
        // The hint was given an empty whois, so the controller's own takes its place.
        QCOMPARE(sink->entries.last().head.text, QString(">[COM3]"));
        QCOMPARE(sink->entries.last().message.text, QString("pre b"));

        ctrl->AddOk("c", "192.168.0.7:48899");
        // A whois given with the call wins over the controller's, for that line only: the next
        // line shows COM3 again.
        QCOMPARE(sink->entries.last().head.text, QString(">[192.168.0.7:48899]"));

        ctrl->AddTx("d", haHex, "md ");
        QCOMPARE(sink->entries.last().head.text, QString(">[COM3]"));
        QCOMPARE(sink->entries.last().message.text, QString("md d"));
    }

    void threadsNeverSplitAnEntry()
    {
        // Two controllers on one box, written from several threads at once: every entry the sink
        // receives still carries its own head with its own message.
        TRichEditCtrl other(sink, "B");
        // Set before any thread starts, so the writers only read it.
        ctrl->SetWhois("A");
        QList<QThread*> threads;
        for (int t = 0; t < 4; ++t) {
            // Threads 0 and 2 share one controller and 1 and 3 the other, so writers compete both
            // within a controller and between the two.
            TRichEditCtrl* writer = (t % 2) ? &other : ctrl;
            // The number is captured by value, because t changes while the threads are being made.
            threads << QThread::create([writer, t] {
                for (int i = 0; i < 500; ++i)
                    writer->AddHint(QStringLiteral("%1/%2").arg(t).arg(i));
            });
        }
        for (QThread* thread : threads)
            thread->start();
        for (QThread* thread : threads) {
            // Waiting comes before the delete, and it also ends all writing before the entries are
            // read below without the lock.
            thread->wait();
            delete thread;
        }
        // 4 threads with 500 messages each: none is lost or doubled.
        QCOMPARE(sink->entries.size(), 2000);
        for (const TLogEntry& entry : sink->entries) {
            // The message names its thread: "3/17" gives 3, which is odd, so its head must carry
            // [B].
            const int t = entry.message.text.section('/', 0, 0).toInt();
            QVERIFY(entry.head.text.contains((t % 2) ? "[B]" : "[A]"));
        }
    }
};

// The sink records entries and draws nothing, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestRichEditCtrl)
#include "tst_RichEditCtrl.moc"
