/*
 * Pins down, byte for byte, how TAtResponder answers its input: the escape handshake, AT queries
 * and sets, restarts and the deliberate misbehaviours. Each test starts with a fresh module state
 * and a responder built on it, and builds both again when it needs a misbehaviour or another link
 * type. On the serial link a test must pass the handshake before AT text gets an answer. Input
 * goes in through Feed, and the outcome is checked as joined bytes, as pieces with their delays,
 * or through the mode and the applied values.
 */
#include "AtResponder.h"

#include <QTest>
#include <memory>

using TMode = TAtResponder::TMode;

// Lets a list of reply pieces travel as a column of a data-driven test, which stores its cells by
// metatype.
Q_DECLARE_METATYPE(QList<TReplyPiece>)

class TestAtResponder : public QObject
{
    Q_OBJECT

    TModuleState state;
    // Built on the address of state. State is declared first, so it is destroyed after the
    // responder.
    std::unique_ptr<TAtResponder> responder;

    // Resets state in place, so nothing set through an earlier responder carries over. The VER and
    // NID checks expect exactly the version and node id given here.
    void makeResponder(const TMisbehaviour& AMisbehaviour = {},
                       TAtResponder::TLink ALink = TAtResponder::TLink::Serial)
    {
        state = TModuleState();
        TModuleIdentity identity;
        identity.version = "V9.8.7";
        identity.nodeId = "0000ABCD";
        responder = std::make_unique<TAtResponder>(&state, identity, AMisbehaviour, ALink);
    }

    // Joins the reply pieces and drops their delays and the appliedChanged flag. Tests that check
    // those call Feed themselves.
    QByteArray feed(const QByteArray& ABytes) { return responder->Feed(ABytes).Bytes(); }

    // Also works when the responder is already in config mode. A failed QCOMPARE normally returns
    // from this helper alone, so the calling test runs on although it is already marked as failed.
    void enterConfig()
    {
        QCOMPARE(feed("+++"), QByteArray("a"));
        QCOMPARE(feed("a"), QByteArray("+OK"));
    }

private slots:
    // Qt Test calls this before each test function and each data row, so a row can't see values
    // set by the one before it.
    void init() { makeResponder(); }

    void transparentModeAnswersNoAtText();
    void handshakeEntersConfigMode();
    void handshakeArrivingByteByByteStillCounts();
    void anythingButAAfterTheEscapeFallsBackToTransparent();
    void noHandshakeNeverAnswersTheEscape();
    void escapeInConfigModeIsAnsweredAgain();
    void queryAnswersEveryWord_data();
    void queryAnswersEveryWord();
    void setIsJudgedByTheParameterRanges_data();
    void setIsJudgedByTheParameterRanges();
    void commandLines_data();
    void commandLines();
    void queryReportsTheValueSetSoFar();
    void restartAppliesPendingValuesAndLeavesConfigMode();
    void entmLeavesConfigModeWithValuesStillPending();
    void reldRestoresFactoryValuesAtOnce();
    void lineSplitOverSeveralReadsIsAnsweredWhenComplete();
    void twoLinesInOneReadGetTwoReplies();
    void overlongLineIsDroppedUpToItsEnd();
    void echoSendsTheLineBeforeTheReply();
    void splitSendsTheReplyInTwoHalves();
    void lateDelaysEveryReplyIncludingTheHandshake();
    void silentWordsGetNoReply();
    void datagramTakesAtTextWithoutHandshake();
    void datagramStaysInConfigModeAfterRestart();
    void transparentDatagramNeedsTheHandshakeAgainAfterRestart();
    void handshakeAndRestartMisbehaviours_data();
    void handshakeAndRestartMisbehaviours();
};

void TestAtResponder::transparentModeAnswersNoAtText()
{
    // Even complete, valid command lines are swallowed here, the bare AT included.
    QCOMPARE(feed("AT+WMODE\r\nAT+VER\r\nAT\r\n"), QByteArray());
    QCOMPARE(responder->Mode(), TMode::Transparent);
}

void TestAtResponder::handshakeEntersConfigMode()
{
    QCOMPARE(feed("+++"), QByteArray("a"));
    QCOMPARE(responder->Mode(), TMode::WaitingForA);
    QCOMPARE(feed("a"), QByteArray("+OK"));
    QCOMPARE(responder->Mode(), TMode::Config);
    // A query reply is two framed parts: the word with its value, then OK. Channel 20 is the
    // factory value.
    QCOMPARE(feed("AT+CH\r\n"), QByteArray("\r\n+CH:20\r\n\r\nOK\r\n"));
}

// The escape is counted across calls of Feed: the first two plus signs give nothing, and the third
// completes it.
void TestAtResponder::handshakeArrivingByteByByteStillCounts()
{
    QCOMPARE(feed("+"), QByteArray());
    QCOMPARE(feed("+"), QByteArray());
    QCOMPARE(feed("+"), QByteArray("a"));
}

void TestAtResponder::anythingButAAfterTheEscapeFallsBackToTransparent()
{
    QCOMPARE(feed("+++"), QByteArray("a"));
    // The confirming letter is case-sensitive, unlike the AT words, which are also taken in lower
    // case.
    QCOMPARE(feed("A"), QByteArray());
    QCOMPARE(responder->Mode(), TMode::Transparent);
    QCOMPARE(feed("AT+CH\r\n"), QByteArray());
    // The failed attempt leaves nothing behind: a full handshake works straight after it.
    enterConfig();
}

void TestAtResponder::noHandshakeNeverAnswersTheEscape()
{
    TMisbehaviour mis;
    mis.noHandshake = true;
    makeResponder(mis);
    QCOMPARE(feed("+++"), QByteArray());
    // The escape did not even start the wait for the confirming letter, so this "a" is ordinary
    // transparent data.
    QCOMPARE(feed("a"), QByteArray());
    QCOMPARE(responder->Mode(), TMode::Transparent);
}

void TestAtResponder::escapeInConfigModeIsAnsweredAgain()
{
    enterConfig();
    enterConfig();
    // An escape that is answered but not confirmed does no harm in config mode: the AT line that
    // follows still gets its reply and the mode stays Config. Starting from transparent mode, the
    // same wrong continuation would drop the responder back to transparent.
    QCOMPARE(feed("+++"), QByteArray("a"));
    QCOMPARE(feed("AT\r\n"), QByteArray("\r\nOK\r\n"));
    QCOMPARE(responder->Mode(), TMode::Config);
}

// The expected values are those of a fresh state, so a changed factory value needs a change here
// as well. VER and NID come from the identity passed in by makeResponder.
void TestAtResponder::queryAnswersEveryWord_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("WMODE") << QByteArray("AT+WMODE\r\n") << QByteArray("\r\n+WMODE:TRANS\r\n\r\nOK\r\n");
    QTest::newRow("RSNUM") << QByteArray("AT+RSNUM\r\n") << QByteArray("\r\n+RSNUM:3\r\n\r\nOK\r\n");
    QTest::newRow("TMODE") << QByteArray("AT+TMODE\r\n") << QByteArray("\r\n+TMODE:0\r\n\r\nOK\r\n");
    QTest::newRow("SLOT") << QByteArray("AT+SLOT\r\n") << QByteArray("\r\n+SLOT:1000\r\n\r\nOK\r\n");
    QTest::newRow("PMODE") << QByteArray("AT+PMODE\r\n") << QByteArray("\r\n+PMODE:RUN\r\n\r\nOK\r\n");
    QTest::newRow("WTM") << QByteArray("AT+WTM\r\n") << QByteArray("\r\n+WTM:2000\r\n\r\nOK\r\n");
    QTest::newRow("UART") << QByteArray("AT+UART\r\n")
                          << QByteArray("\r\n+UART:115200,8,1,NONE,NFC\r\n\r\nOK\r\n");
    QTest::newRow("SPD") << QByteArray("AT+SPD\r\n") << QByteArray("\r\n+SPD:5\r\n\r\nOK\r\n");
    QTest::newRow("CH") << QByteArray("AT+CH\r\n") << QByteArray("\r\n+CH:20\r\n\r\nOK\r\n");
    QTest::newRow("ADDR") << QByteArray("AT+ADDR\r\n") << QByteArray("\r\n+ADDR:0\r\n\r\nOK\r\n");
    QTest::newRow("FEC") << QByteArray("AT+FEC\r\n") << QByteArray("\r\n+FEC:OFF\r\n\r\nOK\r\n");
    QTest::newRow("PWR") << QByteArray("AT+PWR\r\n") << QByteArray("\r\n+PWR:20\r\n\r\nOK\r\n");
    QTest::newRow("KEY") << QByteArray("AT+KEY\r\n")
                         << QByteArray("\r\n+KEY:00000000000000000000000000000000\r\n\r\nOK\r\n");
    QTest::newRow("VER") << QByteArray("AT+VER\r\n") << QByteArray("\r\n+VER:V9.8.7\r\n\r\nOK\r\n");
    QTest::newRow("NID") << QByteArray("AT+NID\r\n") << QByteArray("\r\n+NID:0000ABCD\r\n\r\nOK\r\n");
    QTest::newRow("lower-case word answered in upper case")
        << QByteArray("at+wmode\r\n") << QByteArray("\r\n+WMODE:TRANS\r\n\r\nOK\r\n");
}

void TestAtResponder::queryAnswersEveryWord()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, reply);
    enterConfig();
    QCOMPARE(feed(command), reply);
}

// Every word yields three rows: a good value, a bad value and an empty one. With 13 words that
// makes 39 rows.
void TestAtResponder::setIsJudgedByTheParameterRanges_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<bool>("accepted");

    // Order in each tuple: word, accepted value, refused value. Several pairs sit right on a
    // limit, such as CH 127 and 128 or ADDR 65535 and 65536. TRANSP and RUNS catch a check that
    // compares just the beginning of a name, the refused UART value lacks its fifth field, and the
    // refused KEY has 16 digits instead of 32.
    const QList<std::tuple<const char*, const char*, const char*>> perWord{
        {"WMODE", "FP", "TRANSP"},
        {"RSNUM", "0", "11"},
        {"TMODE", "1", "2"},
        {"SLOT", "30000", "499"},
        {"PMODE", "WU", "RUNS"},
        {"WTM", "10000", "10001"},
        {"UART", "9600,8,2,EVEN,485", "9600,8,1,NONE"},
        {"SPD", "10", "11"},
        {"CH", "127", "128"},
        {"ADDR", "65535", "65536"},
        {"FEC", "ON", "YES"},
        {"PWR", "10", "21"},
        {"KEY", "0123456789ABCDEF0123456789ABCDEF", "0123456789ABCDEF"},
    };
    for (const auto& [word, good, bad] : perWord) {
        // Starting from a QByteArray makes each + join bytes, since two plain char pointers can't
        // be added. The + binds tighter than <<, so the whole line lands in one column.
        QTest::addRow("%s=%s accepted", word, good) << QByteArray("AT+") + word + "=" + good + "\r\n" << true;
        QTest::addRow("%s=%s refused", word, bad) << QByteArray("AT+") + word + "=" + bad + "\r\n" << false;
        QTest::addRow("%s empty refused", word) << QByteArray("AT+") + word + "=\r\n" << false;
    }
}

void TestAtResponder::setIsJudgedByTheParameterRanges()
{
    QFETCH(QByteArray, command);
    QFETCH(bool, accepted);
    enterConfig();
    // A refused value answers -4, whereas an unknown word answers -1. An accepted set gets OK
    // without the value being repeated.
    QCOMPARE(feed(command), accepted ? QByteArray("\r\nOK\r\n") : QByteArray("\r\nERR:-4\r\n"));
}

// Separates the two error codes: -1 for a line that is not recognised at all, -4 for a known word
// given a value it doesn't take.
void TestAtResponder::commandLines_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("bare AT") << QByteArray("AT\r\n") << QByteArray("\r\nOK\r\n");
    QTest::newRow("unknown word") << QByteArray("AT+FOO\r\n") << QByteArray("\r\nERR:-1\r\n");
    // The question mark counts as part of the word, so "CH?" matches nothing. A query is the bare
    // word.
    QTest::newRow("query with question mark is unknown")
        << QByteArray("AT+CH?\r\n") << QByteArray("\r\nERR:-1\r\n");
    QTest::newRow("no AT prefix") << QByteArray("HELLO\r\n") << QByteArray("\r\nERR:-1\r\n");
    QTest::newRow("VER cannot be set") << QByteArray("AT+VER=2\r\n") << QByteArray("\r\nERR:-4\r\n");
    QTest::newRow("Z takes no value") << QByteArray("AT+Z=1\r\n") << QByteArray("\r\nERR:-4\r\n");
    QTest::newRow("line ended by CR alone")
        << QByteArray("AT+SPD\r") << QByteArray("\r\n+SPD:5\r\n\r\nOK\r\n");
    QTest::newRow("line ended by LF alone")
        << QByteArray("AT+SPD\n") << QByteArray("\r\n+SPD:5\r\n\r\nOK\r\n");
    // Stray line ends produce neither OK nor an error. Because of this, the LF of a CR LF pair
    // can't cause a second reply.
    QTest::newRow("empty lines skipped") << QByteArray("\r\n\r\n\n") << QByteArray();
    QTest::newRow("lower-case set value") << QByteArray("at+fec=on\r\n") << QByteArray("\r\nOK\r\n");
}

void TestAtResponder::commandLines()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, reply);
    enterConfig();
    QCOMPARE(feed(command), reply);
}

void TestAtResponder::queryReportsTheValueSetSoFar()
{
    enterConfig();
    QCOMPARE(feed("AT+CH=33\r\n"), QByteArray("\r\nOK\r\n"));
    QCOMPARE(feed("AT+CH\r\n"), QByteArray("\r\n+CH:33\r\n\r\nOK\r\n"));
    // The query above reads the pending value 33, while the applied value stays at 20 until a
    // restart.
    QCOMPARE(state.Applied().value("CH"), QString("20"));
}

void TestAtResponder::restartAppliesPendingValuesAndLeavesConfigMode()
{
    enterConfig();
    feed("AT+CH=33\r\nAT+WMODE=FP\r\n");
    // Feed is called directly because feed() would lose appliedChanged.
    const TResponse response = responder->Feed("AT+Z\r\n");
    QCOMPARE(response.Bytes(), QByteArray("\r\nOK\r\n"));
    QVERIFY(response.appliedChanged);
    QCOMPARE(state.Applied().value("CH"), QString("33"));
    QCOMPARE(state.Applied().value("WMODE"), QString("FP"));
    QCOMPARE(responder->Mode(), TMode::Transparent);
    // Silence proves that config mode is really left, not just reported as left.
    QCOMPARE(feed("AT+CH\r\n"), QByteArray());

    // The flag tells whether the restart changed applied values, not whether one happened. The
    // pending values already equal the applied ones here, so it has to be false.
    enterConfig();
    QVERIFY2(!responder->Feed("AT+Z\r\n").appliedChanged, "a restart without sets changes nothing");
}

void TestAtResponder::entmLeavesConfigModeWithValuesStillPending()
{
    enterConfig();
    feed("AT+PWR=12\r\n");
    const TResponse response = responder->Feed("AT+ENTM\r\n");
    QCOMPARE(response.Bytes(), QByteArray("\r\nOK\r\n"));
    QVERIFY(!response.appliedChanged);
    QCOMPARE(responder->Mode(), TMode::Transparent);
    // Leaving by ENTM applies nothing: 20 stays applied, while the pending 12 outlives the mode
    // change and is still reported after the next handshake.
    QCOMPARE(state.Applied().value("PWR"), QString("20"));
    enterConfig();
    QCOMPARE(feed("AT+PWR\r\n"), QByteArray("\r\n+PWR:12\r\n\r\nOK\r\n"));
}

void TestAtResponder::reldRestoresFactoryValuesAtOnce()
{
    enterConfig();
    // Leaves one changed value applied (ADDR 77, through the restart) and, further down, one
    // merely pending (SPD 9). The reload has to undo both, and appliedChanged is true because ADDR
    // goes back to its factory value.
    feed("AT+ADDR=77\r\nAT+Z\r\n");
    enterConfig();
    feed("AT+SPD=9\r\n");
    const TResponse response = responder->Feed("AT+RELD\r\n");
    QCOMPARE(response.Bytes(), QByteArray("\r\nOK\r\n"));
    QVERIFY(response.appliedChanged);
    QCOMPARE(state.Applied(), TModuleState::FactoryValues());
    // Unlike AT+Z, the reload keeps the responder in config mode, so the next query needs no
    // handshake.
    QCOMPARE(responder->Mode(), TMode::Config);
    QCOMPARE(feed("AT+SPD\r\n"), QByteArray("\r\n+SPD:5\r\n\r\nOK\r\n"));
}

void TestAtResponder::lineSplitOverSeveralReadsIsAnsweredWhenComplete()
{
    enterConfig();
    QCOMPARE(feed("AT+W"), QByteArray());
    QCOMPARE(feed("MO"), QByteArray());
    // The CR alone completes the line and triggers the reply. The LF arriving in the next read
    // then ends an empty line, which gets no answer.
    QCOMPARE(feed("DE\r"), QByteArray("\r\n+WMODE:TRANS\r\n\r\nOK\r\n"));
    QCOMPARE(feed("\n"), QByteArray());
}

void TestAtResponder::twoLinesInOneReadGetTwoReplies()
{
    enterConfig();
    const TResponse response = responder->Feed("AT+CH=1\r\nAT+CH\r\n");
    // One piece per line, in order. The second line already sees the channel set by the first.
    QCOMPARE(response.pieces.size(), 2);
    QCOMPARE(response.Bytes(), QByteArray("\r\nOK\r\n\r\n+CH:1\r\n\r\nOK\r\n"));
}

void TestAtResponder::overlongLineIsDroppedUpToItsEnd()
{
    enterConfig();
    // Longer than the limit by itself, so the line is already too long within the first read.
    const QByteArray junk(TAtResponder::MaxLineLength + 500, 'x');
    QCOMPARE(feed("AT+CH=5" + junk), QByteArray());
    // Still the same line: everything up to its end is thrown away, including text that looks like
    // a command. The query below answers 20, so neither 5 nor 6 was set.
    QCOMPARE(feed(junk + "AT+CH=6\r\n"), QByteArray());
    QCOMPARE(feed("AT+CH\r\n"), QByteArray("\r\n+CH:20\r\n\r\nOK\r\n"));

    // The limit is inclusive and does not count the line end: exactly MaxLineLength characters are
    // still judged, and answered as an unknown line.
    const QByteArray longest(TAtResponder::MaxLineLength, 'y');
    QCOMPARE(feed(longest + "\r\n"), QByteArray("\r\nERR:-1\r\n"));
}

void TestAtResponder::echoSendsTheLineBeforeTheReply()
{
    TMisbehaviour mis;
    mis.echo = true;
    makeResponder(mis);
    enterConfig();
    // The echo repeats the line with its CR LF, then the reply follows. The handshake in
    // enterConfig() is not echoed, or its comparisons would fail.
    QCOMPARE(feed("AT+CH=10\r\n"), QByteArray("AT+CH=10\r\n\r\nOK\r\n"));
}

// AT replies come in two halves; the handshake's answers stay whole.
void TestAtResponder::splitSendsTheReplyInTwoHalves()
{
    TMisbehaviour mis;
    mis.splitMs = 300;
    makeResponder(mis);
    QCOMPARE(feed("+++"), QByteArray("a"));
    const TResponse ok = responder->Feed("a");
    QCOMPARE(ok.pieces, (QList<TReplyPiece>{{0, "+OK"}}));
    const TResponse reply = responder->Feed("AT+SPD\r\n");
    // The 16 bytes of the reply are cut after 8, which falls between the value and its line end. A
    // reader that takes the first piece for a whole reply would miss the OK.
    QCOMPARE(reply.pieces, (QList<TReplyPiece>{{0, "\r\n+SPD:5"}, {300, "\r\n\r\nOK\r\n"}}));
}

void TestAtResponder::lateDelaysEveryReplyIncludingTheHandshake()
{
    TMisbehaviour mis;
    mis.lateMs = 700;
    mis.echo = true;
    makeResponder(mis);
    QCOMPARE(responder->Feed("+++").pieces, (QList<TReplyPiece>{{700, "a"}}));
    QCOMPARE(responder->Feed("a").pieces, (QList<TReplyPiece>{{700, "+OK"}}));
    // The delay applies to the reply and not to the echo, which goes out at 0 ms. The late reply
    // is therefore a separate piece.
    QCOMPARE(responder->Feed("AT\r\n").pieces, (QList<TReplyPiece>{{0, "AT\r\n"}, {700, "\r\nOK\r\n"}}));
}

void TestAtResponder::silentWordsGetNoReply()
{
    TMisbehaviour mis;
    // Words are listed without the AT+ prefix. An entry covers both the query and the set of that
    // word.
    mis.silentWords = QStringList{"CH", "Z"};
    makeResponder(mis);
    enterConfig();
    QCOMPARE(feed("AT+CH\r\n"), QByteArray());
    QCOMPARE(feed("AT+CH=3\r\n"), QByteArray());
    QCOMPARE(feed("AT+Z\r\n"), QByteArray());
    // The silenced Z is not carried out either: a restart would have left config mode. Words not
    // on the list are answered as usual.
    QCOMPARE(responder->Mode(), TMode::Config);
    QCOMPARE(feed("AT+SPD\r\n"), QByteArray("\r\n+SPD:5\r\n\r\nOK\r\n"));
}

void TestAtResponder::datagramTakesAtTextWithoutHandshake()
{
    makeResponder({}, TAtResponder::TLink::Datagram);
    QCOMPARE(feed("AT+VER\r\n"), QByteArray("\r\n+VER:V9.8.7\r\n\r\nOK\r\n"));
    // No line end is needed, because the end of the datagram completes the line.
    QCOMPARE(feed("AT+NID"), QByteArray("\r\n+NID:0000ABCD\r\n\r\nOK\r\n"));
    QCOMPARE(feed("AT+CH=5\r\nAT+CH\r\n"), QByteArray("\r\nOK\r\n\r\n+CH:5\r\n\r\nOK\r\n"));
    // The handshake is not required on this link, yet it is still answered in full.
    QCOMPARE(feed("+++"), QByteArray("a"));
    QCOMPARE(feed("a"), QByteArray("+OK"));
}

void TestAtResponder::datagramStaysInConfigModeAfterRestart()
{
    makeResponder({}, TAtResponder::TLink::Datagram);
    feed("AT+CH=5\r\n");
    QVERIFY(responder->Feed("AT+Z\r\n").appliedChanged);
    // On this link neither the restart nor ENTM leads to transparent mode: both are answered with
    // OK, and the query below still gets its reply.
    QCOMPARE(feed("AT+ENTM\r\n"), QByteArray("\r\nOK\r\n"));
    QCOMPARE(feed("AT+CH\r\n"), QByteArray("\r\n+CH:5\r\n\r\nOK\r\n"));
}

void TestAtResponder::transparentDatagramNeedsTheHandshakeAgainAfterRestart()
{
    // Takes datagrams but starts in transparent mode like the serial link, so AT text is ignored
    // until the handshake and again after a restart.
    makeResponder({}, TAtResponder::TLink::DatagramTransparent);
    QCOMPARE(feed("AT+CH\r\n"), QByteArray());
    QCOMPARE(feed("+++"), QByteArray("a"));
    QCOMPARE(feed("a"), QByteArray("+OK"));
    QCOMPARE(feed("AT+CH=5"), QByteArray("\r\nOK\r\n")); // the datagram's end ends the line
    QVERIFY(responder->Feed("AT+Z\r\n").appliedChanged);
    QCOMPARE(responder->Mode(), TMode::Transparent);
    QCOMPARE(feed("AT+CH\r\n"), QByteArray());
}

// The input column also decides how far the test drives the handshake before feeding it. The
// column answersAfterwards is read just for the restart rows, whose input starts with AT.
void TestAtResponder::handshakeAndRestartMisbehaviours_data()
{
    QTest::addColumn<QString>("misbehaviour");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QList<TReplyPiece>>("pieces");
    QTest::addColumn<bool>("answersAfterwards");

    QTest::newRow("+OK in two pieces 250 ms apart")
        << "split" << QByteArray("a") << QList<TReplyPiece>{{0, "+O"}, {250, "K"}} << true;
    // The piece starts with the end of an earlier "+OK" and its line end, and the awaited "a"
    // comes last. A reader that looks at the first byte alone would misjudge it.
    QTest::newRow("a after the tail of an earlier OK")
        << "leftover" << QByteArray("+++") << QList<TReplyPiece>{{0, "K\r\na"}} << true;
    QTest::newRow("late answer to the restart")
        << "restart answer" << QByteArray("AT+Z\r\n") << QList<TReplyPiece>{{2500, "\r\nOK\r\n"}} << true;
    QTest::newRow("gone after the restart")
        << "vanish" << QByteArray("AT+Z\r\n") << QList<TReplyPiece>{{0, "\r\nOK\r\n"}} << false;
}

void TestAtResponder::handshakeAndRestartMisbehaviours()
{
    QFETCH(QString, misbehaviour);
    QFETCH(QByteArray, input);
    QFETCH(QList<TReplyPiece>, pieces);
    QFETCH(bool, answersAfterwards);
    // Each row switches on one misbehaviour and leaves the others at zero or false, so their
    // effects don't mix.
    TMisbehaviour mis;
    mis.handshakeSplitMs = misbehaviour == "split" ? 250 : 0;
    mis.handshakeLeftover = misbehaviour == "leftover";
    mis.restartAnswerMs = misbehaviour == "restart answer" ? 2500 : 0;
    mis.vanishAfterRestart = misbehaviour == "vanish";
    makeResponder(mis);
    // Brings the responder to the point where the row's input belongs: "+++" goes to a fresh one,
    // "a" follows the escape, and AT+Z needs the whole handshake first.
    if (input != "+++")
        QCOMPARE(responder->Feed("+++").Bytes().right(1), QByteArray("a"));
    if (input.startsWith("AT"))
        QCOMPARE(feed("a"), QByteArray("+OK"));
    QCOMPARE(responder->Feed(input).pieces, pieces);
    // Back in transparent mode after the restart: a module still there answers the escape.
    if (input.startsWith("AT"))
        QCOMPARE(feed("+++"), answersAfterwards ? QByteArray("a") : QByteArray());
    else
        QCOMPARE(responder->Mode(), input == "a" ? TMode::Config : TMode::WaitingForA);
}

// No application object is needed: delays are returned as numbers in the pieces and never waited
// for, so no event loop is involved.
QTEST_APPLESS_MAIN(TestAtResponder)
#include "tst_AtResponder.moc"
