/*
 * Checks the timing of a simulated serial line, with every time passed in as a number of
 * microseconds, so nothing here really waits. Add() queues reply pieces with their pauses, and
 * Take() gives the bytes whose last bit is through by the given time. NextDueUs() tells when the
 * next byte is due, or -1 if none is.
 */
#include "LinePacer.h"

#include <QTest>

class TestLinePacer : public QObject
{
    Q_OBJECT

private slots:
    void bytesLeaveAtTenBitsPerByte();
    void pauseOfTheFirstPieceRunsFromItsArrival();
    void laterPiecesWaitTheirPauseAfterThePieceBefore();
    void aBusyLineDelaysTheNextReply();
    void idleLineHasNothingDue();
};

void TestLinePacer::bytesLeaveAtTenBitsPerByte()
{
    TLinePacer pacer(9600); // 960 bytes/s: one byte every 1041.67 us
    pacer.Add(0, {{0, QByteArray(10, 'x')}});
    QCOMPARE(pacer.Take(1000), QByteArray());
    QCOMPARE(pacer.Take(1042), QByteArray(1, 'x'));
    // By 5000 us four bytes are through (4 x 1041.67 = 4166.7); one was taken before, so three
    // remain.
    QCOMPARE(pacer.Take(5000), QByteArray(3, 'x'));
    QCOMPARE(pacer.Take(10417), QByteArray(6, 'x'));
    QVERIFY(pacer.IsIdle());
}

void TestLinePacer::pauseOfTheFirstPieceRunsFromItsArrival()
{
    TLinePacer pacer(115200);
    pacer.Add(1000000, {{50, "ab"}});
    QCOMPARE(pacer.Take(1049999), QByteArray());
    QVERIFY(pacer.NextDueUs() > 1050000);
    QCOMPARE(pacer.Take(1050000 + 200), QByteArray("ab"));
}

void TestLinePacer::laterPiecesWaitTheirPauseAfterThePieceBefore()
{
    TLinePacer pacer(1000000); // 10 us per byte
    pacer.Add(0, {{0, "+"}, {300, "OK"}});
    QCOMPARE(pacer.Take(10), QByteArray("+"));
    QCOMPARE(pacer.Take(300000), QByteArray());
    // The "+" ends at 10 us, the pause runs to 300010, and the first byte then needs 10 us more.
    QCOMPARE(pacer.NextDueUs(), qint64(300020));
    QCOMPARE(pacer.Take(300030), QByteArray("OK"));
}

void TestLinePacer::aBusyLineDelaysTheNextReply()
{
    TLinePacer pacer(10000); // 1 ms per byte
    pacer.Add(0, {{0, QByteArray(100, 'a')}});
    pacer.Add(10000, {{0, "b"}});
    QCOMPARE(pacer.Take(100000), QByteArray(100, 'a'));
    // The 100 earlier bytes keep the line busy until 100000 us.
    QCOMPARE(pacer.NextDueUs(), qint64(101000));
    QCOMPARE(pacer.Take(101000), QByteArray("b"));
}

void TestLinePacer::idleLineHasNothingDue()
{
    TLinePacer pacer(115200);
    QCOMPARE(pacer.NextDueUs(), qint64(-1));
    pacer.Add(0, {{0, QByteArray()}});
    QVERIFY(pacer.IsIdle());
}

QTEST_APPLESS_MAIN(TestLinePacer)
#include "tst_LinePacer.moc"
