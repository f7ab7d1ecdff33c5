// The settings the drop-downs hand to the transports: numbers that are none fall back to 115200
// and 48899, and a value name no list holds never reaches the port as an undefined value.
#include "uConnectionParams.h"

#include <QtTest>

// Makes the four enums known to the meta-type system, so that they can be data columns. The
// declarations have to stand at global scope and ahead of the class that uses the types.
Q_DECLARE_METATYPE(TParity)
Q_DECLARE_METATYPE(TByteSize)
Q_DECLARE_METATYPE(TStopBits)
Q_DECLARE_METATYPE(TFcType)

class TestConnectionParams : public QObject
{
    Q_OBJECT

private slots:
    void serialTexts_data()
    {
        QTest::addColumn<QString>("baud");
        QTest::addColumn<QString>("parity");
        QTest::addColumn<QString>("byteSize");
        QTest::addColumn<QString>("stopBits");
        QTest::addColumn<QString>("flow");
        QTest::addColumn<quint32>("baudRate");
        QTest::addColumn<TParity>("parityValue");
        QTest::addColumn<TByteSize>("byteSizeValue");
        QTest::addColumn<TStopBits>("stopBitsValue");
        QTest::addColumn<TFcType>("flowValue");
        // The values stream in the order the columns were added, and their types must match
        // exactly: the u suffix gives the unsigned value the quint32 column takes.
        QTest::newRow("listed values")
            << "9600"
            << "Even"
            << "_7"
            << "_2"
            << "FC" << 9600u << Parity_Even << ByteSize_7 << StopBits_2 << ftRtcCts;
        // 43000 shows that a typed rate passes through as it is once the blanks around it are
        // dropped.
        QTest::newRow("typed baud with blanks")
            << " 43000 "
            << "None"
            << "_8"
            << "_1_5"
            << "NFC" << 43000u << Parity_None << ByteSize_8 << StopBits_1_5 << ftNone;
        QTest::newRow("baud that is no number")
            << "fast"
            << "Odd"
            << "_8"
            << "_1"
            << "NFC" << 115200u << Parity_Odd << ByteSize_8 << StopBits_1 << ftNone;
        // Near misses: "none" differs from "None" in case, "8" lacks the underscore and "1.5" is
        // not "_1_5". These fall back to no parity, 8 bits and 1 stop bit, while "FCR" ends as
        // ftXonXoff, not as ftNone.
        QTest::newRow("names no list holds")
            << "115200"
            << "none"
            << "8"
            << "1.5"
            << "FCR" << 115200u << Parity_None << ByteSize_8 << StopBits_1 << ftXonXoff;
    }

    void serialTexts()
    {
        QFETCH(QString, baud);
        QFETCH(QString, parity);
        QFETCH(QString, byteSize);
        QFETCH(QString, stopBits);
        QFETCH(QString, flow);
        // The six strings are matched by position alone, so two swapped ones would still compile.
        const TrOpenCom params = SerialParamsOf({"/dev/ttyUSB0", baud, parity, byteSize, stopBits, flow});
        QCOMPARE(params.sComName, QString("/dev/ttyUSB0"));
        QTEST(params.BaudRate, "baudRate");
        QTEST(params.Parity, "parityValue");
        QTEST(params.ByteSize, "byteSizeValue");
        QTEST(params.StopBits, "stopBitsValue");
        QTEST(params.FcType, "flowValue");
        // The read interval timeout comes from none of the texts, so it is the same for each row.
        QCOMPARE(params.iReadIntervalTimeout, 50u);
    }

    void searchTexts_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("searchPort");
        QTest::newRow("a port") << "5000" << 5000;
        QTest::newRow("blanks around") << " 5000 " << 5000;
        QTest::newRow("no number") << "port" << 48899;
        // An empty text takes the same fallback as a word: both give 48899.
        QTest::newRow("empty") << "" << 48899;
    }

    void searchTexts()
    {
        QFETCH(QString, port);
        QFETCH(int, searchPort);
        const TrUdpTrxParam params = SearchParamsOf("findme", port);
        QCOMPARE(params._sSearchWord, QString("findme"));
        // QCOMPARE wants one type on both sides, hence the cast to int.
        QCOMPARE(int(params._iSearchPort), searchPort);
        // The bind port follows the search port in the fallback too: "port" gives 48899 for both.
        QCOMPARE(params._iBindPort, params._iSearchPort);
    }
};

QTEST_GUILESS_MAIN(TestConnectionParams)
#include "tst_connectionparams.moc"
