/*
 * Checks the two text conversions around the external flash loader: the argument list built from
 * port, model, file and address, and the reactions derived from a line of its output. Both are
 * called as plain functions with strings and their results compared, so no loader is started, no
 * port is opened and no GUI is needed. The tests share no state and can run in any order.
 */
#include "uFlashLoaderCommand.h"
#include "uFlashLoaderOutput.h"

#include <QTest>

class TestRenovaCommands : public QObject
{
    Q_OBJECT
private slots:
    void argumentsForTheExample();
    void modelToDeviceName_data();
    void modelToDeviceName();
    void valuesStayOneArgumentEach();
    void outputRows_data();
    void outputRows();
    void lineMatchingTwoRowsGivesBoth();
};

void TestRenovaCommands::argumentsForTheExample()
{
    // Three inputs are rewritten on the way: "COM12" becomes "12", "Tovi" becomes the device name
    // after -i, and "8000" gets the prefix 0x. The file path passes unchanged and the other
    // entries are fixed. The comparison covers order as well as content.
    const QStringList expected = {"-c",
                                  "--pn",
                                  "12",
                                  "--br",
                                  "115200",
                                  "--db",
                                  "8",
                                  "--pr",
                                  "EVEN",
                                  "--sb",
                                  "1",
                                  "--ec",
                                  "OFF",
                                  "--to",
                                  "3000",
                                  "-i",
                                  "STM32L0_x3_x2_x1_64K",
                                  "-d",
                                  "--fn",
                                  "D:\\fw\\app.hex",
                                  "--v",
                                  "-r",
                                  "--a",
                                  "0x8000"};
    QCOMPARE(FlashLoaderArguments("COM12", "Tovi", "D:\\fw\\app.hex", "8000"), expected);
}

// Qt Test runs modelToDeviceName once for each row here. Two models may share one device, and a
// name without an exact match is handed on as typed, which lets a user enter a device name
// directly.
void TestRenovaCommands::modelToDeviceName_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("device");
    QTest::newRow("Selka") << "Selka"
                           << "STM8L_32K";
    QTest::newRow("Mirra") << "Mirra"
                           << "STM8L_32K";
    QTest::newRow("Tovi") << "Tovi"
                          << "STM32L0_x3_x2_x1_64K";
    QTest::newRow("typed model passes unchanged") << "X1"
                                                  << "X1";
    QTest::newRow("comparison is exact") << "tovi"
                                         << "tovi";
}

void TestRenovaCommands::modelToDeviceName()
{
    QFETCH(QString, model);
    QFETCH(QString, device);
    const QStringList arguments = FlashLoaderArguments("COM3", model, "a.hex", "8000");
    // Finds the device by its switch instead of a fixed position. Were "-i" absent, indexOf would
    // give -1 and the test would compare entry 0, "-c", and fail without reading outside the list.
    QCOMPARE(arguments.at(arguments.indexOf("-i") + 1), device);
}

void TestRenovaCommands::valuesStayOneArgumentEach()
{
    // No shell ever sees these: blanks and quotes are part of the values.
    const QString file = "/home/tech/fw dir/app \"v2\"; rm -rf x.hex";
    // The count stays at 24, as in the plain example, however many blanks or quotes the values
    // hold. Positions 2, 16, 19 and 23 are the entries right after --pn, -i, --fn and --a.
    const QStringList arguments = FlashLoaderArguments("/dev/ttyUSB0", "My Model", file, "8000 -x");
    QCOMPARE(arguments.size(), 24);
    QCOMPARE(arguments.at(2), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(arguments.at(16), QStringLiteral("My Model"));
    QCOMPARE(arguments.at(19), file);
    // The address is only prefixed, not parsed, so the blank and the text behind it stay inside
    // the same argument.
    QCOMPARE(arguments.at(23), QStringLiteral("0x8000 -x"));
    // Every "COM" goes, not only a leading one.
    QCOMPARE(FlashLoaderArguments("COMCOM7", "Tovi", file, "8000").at(2), QStringLiteral("7"));
}

void TestRenovaCommands::outputRows_data()
{
    // Each row gives a loader line and the single reaction expected from it. The status travels as
    // int, so the enum need not be known to Qt's meta-type system.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("log");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("answerEmptyLine");

    // In most rows the log is a Chinese headline, a line break and then the loader's own line, so
    // the original wording stays readable. The headline's blank before "\r\n" is part of the
    // expected text.
    const QString l1 = "Error: file does not exist";
    QTest::newRow("missing file") << l1 << QString::fromUtf8("固件文件不存在 \r\n") + l1 << int(sFail)
                                  << false;
    const QString l2 = "cannot open file app.hex";
    QTest::newRow("unreadable file") << l2 << QString::fromUtf8("固件文件打开失败 \r\n") + l2 << int(sFail)
                                     << false;
    // The one row with no log text and with bAnswerEmptyLine set: the reaction asks for an empty
    // line to be sent back to the loader. Its status is sCommErr, not sFail.
    QTest::newRow("port busy") << "Cannot open the com port, the port may be used by another application"
                               << QString() << int(sCommErr) << true;
    const QString l4 = "Unrecognized device... Please, reset your MCU";
    QTest::newRow("unknown device") << l4
                                    << QString::fromUtf8("未识别的模块，请确认模块是否进入升级模式 \r\n") + l4
                                    << int(sFail) << false;
    // This row and the next expect a fixed bilingual text in place of the loader's line, so the
    // hint about -p --drp does not reach the log.
    QTest::newRow("read protected") << "The flash may be read protected; use -p --drp"
                                    << QString::fromUtf8(
                                           "升级中断，请重试 \r\nAbort failure,please try again")
                                    << int(sFail) << false;
    QTest::newRow("write protected") << "Warning: some pages may be write protected"
                                     << QString::fromUtf8(
                                            "校验失败，请重试 \r\nVerify failure,please try again")
                                     << int(sFail) << false;
    QTest::newRow("bad parameter") << "bad parameter [--pn]"
                                   << QString::fromUtf8("软件传参错误 \r\n") + "bad parameter [--pn]"
                                   << int(sFail) << false;
    // This row and the reset request expect sRetry, where the other error rows expect sFail or
    // sCommErr.
    const QString l8 = "No response from the target, the Boot loader can not be started.";
    QTest::newRow("no answer") << l8 << QString::fromUtf8("未检测到模块 \r\n") + l8 << int(sRetry) << false;
    const QString l9 = "Please, reset your device then restart upgrade";
    QTest::newRow("reset request") << l9
                                   << QString::fromUtf8("请重新给模块上电，并重新点击[开始升级] \r\n") + l9
                                   << int(sRetry) << false;
    const QString l10 = "Your code is running... OK";
    QTest::newRow("success") << l10 << QString::fromUtf8("升级成功 \r\n") + l10 << int(sSucceed) << false;
}

void TestRenovaCommands::outputRows()
{
    QFETCH(QString, line);
    QFETCH(QString, log);
    QFETCH(int, status);
    QFETCH(bool, answerEmptyLine);
    const std::vector<TrLoaderReaction> reactions = LoaderLineReactions(line);
    // The size check has to come first: on failure QCOMPARE leaves the function, so reactions[0]
    // is not read from an empty vector.
    QCOMPARE(reactions.size(), size_t(1));
    QCOMPARE(reactions[0].sLog, log);
    QCOMPARE(int(reactions[0].eStatus), status);
    QCOMPARE(reactions[0].bAnswerEmptyLine, answerEmptyLine);
}

void TestRenovaCommands::lineMatchingTwoRowsGivesBoth()
{
    // The line holds the key phrases of two rows. Matching does not stop at the first hit, and
    // each reaction quotes the whole line, not just its own phrase.
    const QString line = "file does not exist: bad parameter";
    const std::vector<TrLoaderReaction> reactions = LoaderLineReactions(line);
    QCOMPARE(reactions.size(), size_t(2));
    QCOMPARE(reactions[0].sLog, QString::fromUtf8("固件文件不存在 \r\n") + line);
    QCOMPARE(reactions[1].sLog, QString::fromUtf8("软件传参错误 \r\n") + line);

    // Matching is case-sensitive: a small "y" is enough to miss the success row. Lines without a
    // known phrase, such as progress messages, give an empty list.
    QVERIFY(LoaderLineReactions("your code is running... OK").empty());
    QVERIFY(LoaderLineReactions("Erasing memory").empty());
}

QTEST_GUILESS_MAIN(TestRenovaCommands)
#include "tst_RenovaCommands.moc"
