/*
 * Pins down the behaviour of small text, address and hexadecimal helpers with Qt Test. Most checks
 * are data-driven: a slot ending in _data fills a table, and the slot named without that ending
 * runs once per row, fetching columns by name. A fetched column must therefore keep the name and
 * type it was added with. The helpers that cut text change their argument in place, so those
 * checks look at both the returned bool and the text left behind. No state is shared between rows.
 */
#include "uPublic.h"

#include <QTest>

class TestPublic : public QObject
{
    Q_OBJECT

private slots:
    void startsWithCut_data();
    void startsWithCut();
    void endsWithCut_data();
    void endsWithCut();
    void strContainsIsFalseForAnEmptyPart();
    void removeAll_data();
    void removeAll();
    void removeAllOfFeedsEachStepIntoTheNext();
    void splitText_data();
    void splitText();
    void cmdIndexFindsTheWordIgnoringCase_data();
    void cmdIndexFindsTheWordIgnoringCase();
    void isIPv4Text_data();
    void isIPv4Text();
    void isMacText_data();
    void isMacText();
    void bufToStrKeepsEveryByteAsOneCharacter();
    void bufToHexWritesUpperCaseWithTrailingSeparator_data();
    void bufToHexWritesUpperCaseWithTrailingSeparator();
    void hexToBytes_data();
    void hexToBytes();
    void hexToBytesRaisesOnABadPair_data();
    void hexToBytesRaisesOnABadPair();
    void strToHex_data();
    void strToHex();
    void hexToStr_data();
    void hexToStr();
};

void TestPublic::startsWithCut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QString>("textAfter");

    // The prefix has 7 of the 9 characters, so cutting it leaves "FP".
    QTest::newRow("ignoring case, cut") << "+WMODE:FP"
                                        << "+wmode:" << true << true << true << "FP";
    // Cutting is asked for here, yet the text must come back whole, because a failed match may not
    // change it.
    QTest::newRow("case differs, exact") << "+WMODE:FP"
                                         << "+wmode:" << true << false << false << "+WMODE:FP";
    QTest::newRow("match without cut leaves text") << "+WMODE:FP"
                                                   << "+WMODE:" << false << false << true << "+WMODE:FP";
    QTest::newRow("empty prefix matches, cuts nothing") << "abc"
                                                        << "" << true << false << true << "abc";
    // The text is itself the start of the prefix, so a comparison stopping at the shorter length
    // would wrongly report a match.
    QTest::newRow("prefix longer than text") << "OK"
                                             << "OKAY" << true << true << false << "OK";
    // B and b would fold, so the result hangs on Ä against ä: case folding covers A to Z and
    // leaves other letters distinct.
    QTest::newRow("non-ASCII letters not folded") << QString::fromUtf8("ÄB") << QString::fromUtf8("äb")
                                                  << true << true << false << QString::fromUtf8("ÄB");
    // The codes of [ and { are 0x5B and 0x7B, which differ by 0x20 just as upper and lower case
    // letters do. Folding by that bit without checking for a letter would make this row match.
    QTest::newRow("non-letters must match exactly") << "[ok"
                                                    << "{OK" << true << true << false << "[ok";
}

void TestPublic::startsWithCut()
{
    QFETCH(QString, text);
    QFETCH(QString, prefix);
    QFETCH(bool, cut);
    QFETCH(bool, ignoreCase);
    QFETCH(bool, expected);
    QFETCH(QString, textAfter);

    // The call has to come before the comparison of text, since it cuts the fetched local copy in
    // place.
    QCOMPARE(StartsWithCut(text, prefix, cut, ignoreCase), expected);
    QCOMPARE(text, textAfter);
}

void TestPublic::endsWithCut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QString>("textAfter");

    // The suffix begins at position 0 here, the smallest start that still fits, and nothing is
    // left after the cut.
    QTest::newRow("whole text cut") << "OK"
                                    << "OK" << true << false << true << "";
    // Two of five characters go. The blank before them stays, so cutting does not trim.
    QTest::newRow("ignoring case, cut") << "fp ok"
                                        << "OK" << true << true << true << "fp ";
    QTest::newRow("case differs, exact") << "fp ok"
                                         << "OK" << true << false << false << "fp ok";
    QTest::newRow("suffix longer than text") << "K"
                                             << "OK" << true << true << false << "K";
    QTest::newRow("empty suffix matches, cuts nothing") << "abc"
                                                        << "" << true << false << true << "abc";
}

void TestPublic::endsWithCut()
{
    QFETCH(QString, text);
    QFETCH(QString, suffix);
    QFETCH(bool, cut);
    QFETCH(bool, ignoreCase);
    QFETCH(bool, expected);
    QFETCH(QString, textAfter);

    QCOMPARE(EndsWithCut(text, suffix, cut, ignoreCase), expected);
    QCOMPARE(text, textAfter);
}

// Unlike StartsWithCut and EndsWithCut, which accept an empty prefix or suffix, StrContains
// answers false for an empty part. QString::contains would answer true, so the two are not
// interchangeable.
void TestPublic::strContainsIsFalseForAnEmptyPart()
{
    QVERIFY(StrContains("+WMODE:FP", "MODE"));
    QVERIFY(!StrContains("+WMODE:FP", "mode"));
    QVERIFY(!StrContains("+WMODE:FP", ""));
}

void TestPublic::removeAll_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("expected");

    QTest::newRow("every occurrence") << "AT+CHxAT+CH"
                                      << "AT+CH"
                                      << "x";
    // The first match takes characters 0 and 1, and the search goes on behind them, where a single
    // "a" is too short to match again.
    QTest::newRow("left to right without overlap") << "aaa"
                                                   << "aa"
                                                   << "a";
    QTest::newRow("case-sensitive") << "OKok"
                                    << "OK"
                                    << "ok";
    // An empty part can be found at any position, so removing until none is found would not end
    // without a special case.
    QTest::newRow("empty part removes nothing") << "abc"
                                                << ""
                                                << "abc";
}

void TestPublic::removeAll()
{
    QFETCH(QString, text);
    QFETCH(QString, part);
    QFETCH(QString, expected);

    QCOMPARE(RemoveAll(text, part), expected);
}

// The parts are applied one after the other, each to the result of the one before, so text joined
// by one removal can be matched by the next.
void TestPublic::removeAllOfFeedsEachStepIntoTheNext()
{
    QCOMPARE(RemoveAllOf("a\r\nb\r", {"\r", "\n"}), QString("ab"));
    // Removing "ab" from "aabb" joins the outer letters into a new "ab", which one pass leaves
    // alone. The same part listed a second time then removes it and nothing remains.
    QCOMPARE(RemoveAllOf("aabb", {"ab", "ab"}), QString());
}

void TestPublic::splitText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("parts between delimiters") << "192.168.1.20" << QStringList{"192", "168", "1", "20"};
    QTest::newRow("empty part between two delimiters") << "1..2" << QStringList{"1", "", "2"};
    QTest::newRow("trailing delimiter adds an empty part") << "1.2." << QStringList{"1", "2", ""};
    // Blanks next to the delimiter or at the ends add no empty parts, although a blank between two
    // words does separate them, as the next row shows.
    QTest::newRow("blanks around parts dropped") << " a . b " << QStringList{"a", "b"};
    QTest::newRow("a space also ends a part") << "a b.c" << QStringList{"a", "b", "c"};
    QTest::newRow("control character ends a part") << "a\tb" << QStringList{"a", "b"};
    // Quotes are ordinary characters: the dot between them still splits, and both quote marks stay
    // in the parts.
    QTest::newRow("no quoting") << "\"a.b\"" << QStringList{"\"a", "b\""};
    // No parts at all, where QString::split would give one empty part.
    QTest::newRow("empty text has no parts") << "" << QStringList{};
}

void TestPublic::splitText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    QCOMPARE(SplitText(text, u'.'), expected);
}

// The expected numbers are positions in the command list, so putting a word in front of one of
// these, or reordering them, makes rows fail. Words that are not found give -1.
void TestPublic::cmdIndexFindsTheWordIgnoringCase_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("expected");

    QTest::newRow("first, lower case") << "wmode" << 0;
    QTest::newRow("mixed case") << "Ch" << 8;
    QTest::newRow("last") << "KEY" << 12;
    QTest::newRow("unknown") << "XYZ" << -1;
    // The blank counts as part of the word, so callers have to trim before they look a word up.
    QTest::newRow("no trimming") << "WMODE " << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestPublic::cmdIndexFindsTheWordIgnoringCase()
{
    QFETCH(QString, word);
    QFETCH(int, expected);

    QCOMPARE(CmdIndex(word), expected);
}

void TestPublic::isIPv4Text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");

    QTest::newRow("dotted address") << "192.168.1.20" << true;
    QTest::newRow("bounds 0 and 255") << "0.255.0.255" << true;
    // The check answers with a bool, so this row fixes that leading zeros are accepted, not which
    // value is read from them.
    QTest::newRow("leading zeros are decimal") << "010.001.0.9" << true;
    // A dollar sign marks a hexadecimal part and both digit cases work: $C0 is 192, $a8 is 168 and
    // $14 is 20.
    QTest::newRow("dollar hexadecimal parts") << "$C0.$a8.1.$14" << true;
    QTest::newRow("three parts") << "192.168.1" << false;
    QTest::newRow("five parts") << "1.2.3.4.5" << false;
    // By the splitting rules tested above this text has a fifth, empty part, so it must not pass
    // as four numbers.
    QTest::newRow("trailing dot") << "1.2.3.4." << false;
    QTest::newRow("part above 255") << "192.168.1.256" << false;
    // $100 is 256, one above the limit, so the range applies to the value and not to the number of
    // digits.
    QTest::newRow("dollar part above 255") << "$100.1.1.1" << false;
    QTest::newRow("negative part") << "192.168.1.-1" << false;
    // The number of parts is right here, so the empty one has to be refused for its own sake.
    QTest::newRow("empty part") << "1..2.3" << false;
    QTest::newRow("letters") << "a.b.c.d" << false;
    // SplitText would also break this at the blank and give four valid numbers. Counting parts is
    // therefore not enough to refuse it.
    QTest::newRow("space instead of a dot") << "1.2 3.4" << false;
    QTest::newRow("surrounding blanks") << " 1.2.3.4" << false;
    QTest::newRow("empty") << "" << false;
}

void TestPublic::isIPv4Text()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);

    QCOMPARE(IsIPv4Text(text), expected);
}

void TestPublic::isMacText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("expected");

    QTest::newRow("upper case") << "A1B2C3D4E5F6"
                                << "" << true;
    QTest::newRow("lower case") << "a1b2c3d4e5f6"
                                << "" << true;
    QTest::newRow("eleven digits") << "A1B2C3D4E5F"
                                   << "" << false;
    QTest::newRow("thirteen digits") << "A1B2C3D4E5F60"
                                     << "" << false;
    QTest::newRow("not hexadecimal") << "A1B2C3D4E5FG"
                                     << "" << false;
    QTest::newRow("dash separators") << "A1-B2-C3-D4-E5-F6"
                                     << "" << false;
    // The length of twelve is right, so the digit check alone has to refuse the colon.
    QTest::newRow("colon in twelve characters") << "A1B2C3D4E5:6"
                                                << "" << false;
    QTest::newRow("matching prefix") << "A1B2C3D4E5F6"
                                     << "A1B2" << true;
    // Digits of either case are accepted in the text, but the prefix is compared with its case:
    // "a1" does not match "A1".
    QTest::newRow("prefix compared exactly") << "A1B2C3D4E5F6"
                                             << "a1" << false;
}

void TestPublic::isMacText()
{
    QFETCH(QString, text);
    QFETCH(QString, prefix);
    QFETCH(bool, expected);

    QCOMPARE(IsMacText(text, prefix), expected);
}

// Each byte becomes the character with the same code, as in Latin-1. Decoding as UTF-8 would lose
// 0x80 and 0xFF, which are not valid there on their own.
void TestPublic::bufToStrKeepsEveryByteAsOneCharacter()
{
    // The array has no terminator and holds a zero in the middle, so the length passed has to
    // decide where the text ends.
    const char bytes[] = {'A', '\0', '\x80', '\xFF'};
    const QString text = BufToStr(bytes, 4);

    QCOMPARE(text.size(), 4);
    QCOMPARE(text[0].unicode(), 0x41);
    QCOMPARE(text[1].unicode(), 0x00);
    QCOMPARE(text[2].unicode(), 0x80);
    QCOMPARE(text[3].unicode(), 0xFF);
    // A length of zero or below gives an empty text instead of reading the buffer.
    QCOMPARE(BufToStr(bytes, 0), QString());
    QCOMPARE(BufToStr(bytes, -1), QString());
}

// The separator follows the last byte too: two bytes with a blank give six characters, not five.
// Code that joins or compares such text has to count on it.
void TestPublic::bufToHexWritesUpperCaseWithTrailingSeparator_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");

    QTest::newRow("space after every byte") << QByteArray("\x41\x0D") << " "
                                            << "41 0D ";
    QTest::newRow("no separator") << QByteArray("\x41\x0D") << ""
                                  << "410D";
    // Where char is signed these bytes are negative, and widening them without going through
    // unsigned char would print more than two digits.
    QTest::newRow("high bytes upper case") << QByteArray("\xab\xff") << "-"
                                           << "AB-FF-";
    // Built by count, because a QByteArray made from the literal "\0" would stop at the zero and
    // be empty.
    QTest::newRow("zero byte") << QByteArray(1, '\0') << " "
                               << "00 ";
    QTest::newRow("no bytes") << QByteArray() << " "
                              << "";
}

void TestPublic::bufToHexWritesUpperCaseWithTrailingSeparator()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, separator);
    QFETCH(QString, expected);

    // Both ways in, pointer with length and QByteArray, must give the same text.
    QCOMPARE(BufToHex(bytes.constData(), bytes.size(), separator), expected);
    QCOMPARE(BytesToHex(bytes, separator), expected);
}

void TestPublic::hexToBytes_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("spaces removed first") << "4142 43" << QByteArray("\x41\x42\x43");
    // Blanks go before pairing, so this becomes "4142" and then the bytes 0x41 and 0x42.
    QTest::newRow("space inside a pair") << "4 1 4 2" << QByteArray("AB");
    QTest::newRow("lower case digits") << "ab0d" << QByteArray("\xAB\x0D");
    // Pairs are taken from the left: 41 gives A, and the lone 4 is dropped without an error.
    QTest::newRow("trailing single character ignored") << "414" << QByteArray("A");
    QTest::newRow("empty") << "" << QByteArray();
}

void TestPublic::hexToBytes()
{
    QFETCH(QString, hex);
    QFETCH(QByteArray, expected);

    QCOMPARE(HexToBytes(hex), expected);
}

void TestPublic::hexToBytesRaisesOnABadPair_data()
{
    QTest::addColumn<QString>("hex");

    QTest::newRow("letter beyond F") << "4G";
    // The first two pairs are good, yet the call raises, so the caller gets no partial result.
    QTest::newRow("bad pair after good ones") << "4142ZZ";
    // A general number parser would accept the sign, so both characters must be checked as digits.
    QTest::newRow("sign") << "-1";
    // The text is read in pairs, so "0x" is the first pair and x is no hexadecimal digit.
    QTest::newRow("C prefix") << "0x41";
    QTest::newRow("tab is not removed") << "4\t";
}

void TestPublic::hexToBytesRaisesOnABadPair()
{
    QFETCH(QString, hex);

    // This line proves that the call raises the right type. The second call is there to read the
    // message, and its try block would pass silently if nothing were raised, so this check has to
    // come first.
    QVERIFY_THROWS_EXCEPTION(EConvertError, HexToBytes(hex));
    try {
        HexToBytes(hex);
    } catch (const std::exception& e) {
        QVERIFY(QByteArray(e.what()).contains("hexadecimal"));
    }
}

void TestPublic::strToHex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("two digits per character") << "AB"
                                              << "4142";
    QTest::newRow("control character padded") << "\n"
                                              << "0A";
    // The character code is written, not its UTF-8 form, which would be the two bytes C3 BF.
    QTest::newRow("Latin-1 character") << QString(QChar(0xFF)) << "FF";
    // Four digits for one character means the text does not survive a round trip: HexToStr reads
    // pairs and would turn 4E2D into two characters.
    QTest::newRow("wide character keeps all digits") << QString::fromUtf8("中") << "4E2D";
    QTest::newRow("empty") << ""
                           << "";
}

void TestPublic::strToHex()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QCOMPARE(StrToHex(text), expected);
}

// The same pair rules as HexToBytes, but a bad pair gives an empty text instead of an exception.
// The caller cannot tell that from empty input.
void TestPublic::hexToStr_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("expected");

    QTest::newRow("pairs to characters") << "41 42"
                                         << "AB";
    QTest::newRow("high byte keeps its code") << "FF" << QString(QChar(0xFF));
    QTest::newRow("bad pair gives empty") << "4G"
                                          << "";
    // The A from the first pair is discarded as well, so the result is complete or empty.
    QTest::newRow("bad pair after a good one gives empty") << "41 4G"
                                                           << "";
    QTest::newRow("single character ignored") << "4"
                                              << "";
}

void TestPublic::hexToStr()
{
    QFETCH(QString, hex);
    QFETCH(QString, expected);

    QCOMPARE(HexToStr(hex), expected);
}

// Runs without an application object, so a test that needs an event loop or the program's path
// does not belong here. The moc include supplies the meta-object code of a Q_OBJECT class declared
// in a .cpp file.
QTEST_APPLESS_MAIN(TestPublic)
#include "tst_Public.moc"
