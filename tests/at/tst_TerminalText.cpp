/*
 * Checks TerminalSafe with a table of cases: each row pairs a raw text with the exact form it must
 * come out in, and one test function compares the two. Control characters have to turn into
 * visible escapes, while backslashes and non-ASCII letters pass unchanged.
 */
#include "uTerminalText.h"

#include <QTest>

class TestTerminalText : public QObject
{
    Q_OBJECT

private slots:
    void controlCharactersAreShownEscaped_data();
    void controlCharactersAreShownEscaped();
};

void TestTerminalText::controlCharactersAreShownEscaped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain text, paths and non-ASCII kept")
        << QString::fromUtf8("C:\\fw\\Tarvo v1.2 固件 ä") << QString::fromUtf8("C:\\fw\\Tarvo v1.2 固件 ä");
    QTest::newRow("clear screen and a forged line") << "a\x1b[2J\x1b[H\nupgrade of 0A1B2C3D4E5F succeeded"
                                                    << "a\\e[2J\\e[H\\nupgrade of 0A1B2C3D4E5F succeeded";
    QTest::newRow("title set by OSC, ended by BEL") << "\x1b]0;owned\x07"
                                                    << "\\e]0;owned\\x07";
    QTest::newRow("tab, carriage return, NUL") << QString("a\tb\rc") + QChar(0) << "a\\tb\\rc\\x00";
    // Both characters are appended as code points, since a literal "\x9B31m" would read the digits
    // 31 as part of the hex escape.
    QTest::newRow("DEL and the 8-bit CSI") << QString("x") + QChar(0x7F) + QChar(0x9B) + "31m"
                                           << "x\\x7F\\x9B31m";
    QTest::newRow("first character past the C1 range kept") << QString(QChar(0xA0)) << QString(QChar(0xA0));
}

void TestTerminalText::controlCharactersAreShownEscaped()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(TerminalSafe(text), shown);
}

QTEST_APPLESS_MAIN(TestTerminalText)
#include "tst_TerminalText.moc"
