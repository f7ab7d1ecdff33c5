/*
 * Data-driven tests hand reply texts to TMultiOrderParse and check which order takes them, what
 * text it keeps and what outcome it gets. An order must be created in the device's Orders(), set
 * to osWaitResult and put at the head of the Queue() before GetArrOrder can give it a text. The
 * Get...Order methods then judge that text in a second step. Line mode is tested apart: there
 * orders are found by their echo and the queue stays empty. Search replies take another path,
 * through AddNewDev, which turns a text of four fields into a device.
 */
#include "uParseImpl.h"

#include <QTest>
#include <memory>

namespace {

// The test tables carry these values in an int column, which is why the rows write int(Query) and
// the test compares the fetched int with the enumerators.
enum TKind
{
    Query,
    Save,
    Manager
};

const TrSocketBinding FromModule{"192.168.0.2", 48899, "192.168.0.7", 48899, 0};

} // namespace

// The parser is used as the transport uses it: through its two interfaces.
class TestMultiOrderParse : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before every test function and every data row, so orders, queue entries and
    // parser state left by one row can't reach the next.
    void init();

    void repliesAreMatchedAndJudged_data();
    void repliesAreMatchedAndJudged();
    void textIsAssignedOnlyToAWaitingHead_data();
    void textIsAssignedOnlyToAWaitingHead();
    void pieceHandedInAloneIsJudgedAsItStands();
    void searchReplyAddsADevice_data();
    void searchReplyAddsADevice();
    void lineModeGivesEachLineToTheOrderEchoedBeforeIt_data();
    void lineModeGivesEachLineToTheOrderEchoedBeforeIt();

private:
    TOrder* Judge(TOrder& AOrder, const QString& AsReply);

    std::unique_ptr<TDevice> FDev;
    std::shared_ptr<IParseOrder> FOrderParser;
    std::shared_ptr<IParseSearch> FSearchParser;
};

void TestMultiOrderParse::init()
{
    FDev = std::make_unique<TDevice>();
    // The second constructor argument is left at its default here, which joins the lines of a
    // reply into one text. The line mode test builds its own parser with false.
    FOrderParser = std::make_shared<TMultiOrderParse>("find-modules");
    FSearchParser = std::make_shared<TMultiOrderParse>("find-modules");
}

void TestMultiOrderParse::repliesAreMatchedAndJudged_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("received");
    QTest::addColumn<bool>("matched");
    // This is the text the order holds after matching: echo and line ends are gone, but spaces and
    // letter case stay as received.
    QTest::addColumn<QString>("judged");
    // A row that matches nothing expects osWaitResult here, the status the order was given before
    // the call.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("queried");

    // sParamsQueried starts as "OLD"; a row that stores nothing expects it unchanged.
    QTest::newRow("query with blank lines: value stored")
        << int(Query) << "WMODE"
        << "\r\n+WMODE:TRANS\r\n\r\nOK\r\n"
        << true << "+WMODE:TRANSOK" << int(osSuccess) << "TRANS";
    // Taking "+UART:" from the front and "OK" from the end of the joined text leaves the value, so
    // its commas split nothing.
    QTest::newRow("query value with commas kept whole")
        << int(Query) << "UART"
        << "+UART:115200,8,1,NONE,NFC\r\nOK\r\n"
        << true << "+UART:115200,8,1,NONE,NFCOK" << int(osSuccess) << "115200,8,1,NONE,NFC";
    // An error reply names no word, so it goes to whichever order is waiting. The stored value
    // must survive the failure.
    QTest::newRow("query error reply") << int(Query) << "WMODE"
                                       << "\r\nERR:-1\r\n"
                                       << true << "ERR:-1" << int(osFailure) << "OLD";
    // The word and the OK are recognised in either case. Only the two letters "ok" are cut from
    // "fp ok", so the value is "fp " with its space.
    QTest::newRow("query in lower case keeps the value's space")
        << int(Query) << "WMODE"
        << "+wmode:fp ok" << true << "+wmode:fp ok" << int(osSuccess) << "fp ";
    QTest::newRow("echo removed before judging a set") << int(Save) << "CH"
                                                       << "AT+CH=10\r\n\r\nOK\r\n"
                                                       << true << "OK" << int(osSuccess) << "OLD";
    QTest::newRow("management error reply") << int(Manager) << "Z"
                                            << "\r\nERR:-4\r\n"
                                            << true << "ERR:-4" << int(osFailure) << "OLD";
    // Once the echo is removed nothing remains to judge. The order has to go on waiting, because
    // its real reply is still to come.
    QTest::newRow("echo only: no order, status unchanged") << int(Query) << "WMODE"
                                                           << "AT+WMODE\r\n"
                                                           << false << "" << int(osWaitResult) << "OLD";
    QTest::newRow("echo of a query inside the reply removed")
        << int(Query) << "WMODE"
        << "AT+WMODE\r\n+WMODE:FP\r\nOK\r\n"
        << true << "+WMODE:FPOK" << int(osSuccess) << "FP";
    // With no line end between value and OK, "+ch:5OK" must still come apart into the value 5 and
    // the closing OK.
    QTest::newRow("query of CH in lower case") << int(Query) << "CH"
                                               << "+ch:5OK" << true << "+ch:5OK" << int(osSuccess) << "5";
    // A value without the closing OK counts as a failure and isn't stored, so a reply cut short
    // can't overwrite what was known.
    QTest::newRow("query without OK fails, value kept")
        << int(Query) << "WMODE"
        << "+WMODE:FP" << true << "+WMODE:FP" << int(osFailure) << "OLD";
    QTest::newRow("reply naming another word is not taken") << int(Query) << "WMODE"
                                                            << "+CH:5\r\nOK\r\n"
                                                            << false << "" << int(osWaitResult) << "OLD";
    // A set is answered without a word. A text that names one therefore belongs to some query, and
    // its OK must not confirm the set.
    QTest::newRow("late query reply is not taken by a set") << int(Save) << "CH"
                                                            << "+WMODE:FP\r\nOK\r\n"
                                                            << false << "" << int(osWaitResult) << "OLD";
    QTest::newRow("a set's word named back is no set's answer") << int(Save) << "CH"
                                                                << "\r\n+CH:5\r\nOK\r\n"
                                                                << false << "" << int(osWaitResult) << "OLD";
    // The echo of another command is no way in either: the +VER: that follows still marks the
    // reply as a query's.
    QTest::newRow("word named after another command's echo") << int(Save) << "CH"
                                                             << "AT+VER\r\n+VER:V1.0\r\nOK\r\n"
                                                             << false << "" << int(osWaitResult) << "OLD";
    // A bare OK names no other word, so the waiting query takes it. Without a value it ends as
    // osFailure.
    QTest::newRow("reply to free text judged for the waiting query")
        << int(Query) << "WMODE"
        << "\r\nOK\r\n"
        << true << "OK" << int(osFailure) << "OLD";
    QTest::newRow("set reply in lower case") << int(Save) << "CH"
                                             << "ok" << true << "ok" << int(osSuccess) << "OLD";
    // Spaces aren't trimmed before a set is judged: " OK" is assigned to the order as it stands
    // and then fails, where "ok" in the row before succeeds.
    QTest::newRow("set reply with a leading space") << int(Save) << "CH"
                                                    << " OK" << true << " OK" << int(osFailure) << "OLD";
    // For a management order, text after the OK doesn't spoil the success.
    QTest::newRow("management OK with more after it")
        << int(Manager) << "ENTM"
        << "OK+ENTM" << true << "OK+ENTM" << int(osSuccess) << "OLD";
    QTest::newRow("line ends alone: no order") << int(Query) << "WMODE"
                                               << "\r\n"
                                               << false << "" << int(osWaitResult) << "OLD";
    QTest::newRow("repeated echo: no order") << int(Save) << "CH"
                                             << "AT+CH=10\r\nAT+CH=10\r\n"
                                             << false << "" << int(osWaitResult) << "OLD";
}

void TestMultiOrderParse::repliesAreMatchedAndJudged()
{
    QFETCH(int, kind);
    QFETCH(QString, word);
    QFETCH(QString, received);
    QFETCH(bool, matched);
    QFETCH(QString, judged);
    QFETCH(int, status);
    QFETCH(QString, queried);

    TOrders& orders = FDev->Orders();
    // The casts give the three branches of the conditional one common type, TOrder*.
    TOrder* order = kind == Query  ? static_cast<TOrder*>(orders.AddQuery(word))
                    : kind == Save ? static_cast<TOrder*>(orders.AddSave(word, "10"))
                                   : static_cast<TOrder*>(orders.AddManager(word));
    // Null for set and management orders, which have no Params() to prepare or compare. The checks
    // on query below depend on this.
    auto* query = dynamic_cast<TQueryOrder*>(order);
    if (query)
        query->Params().SetsParamsQueried("OLD");
    order->SetOrderStatus(osWaitResult);
    // The parser gives text to the head of the queue, so adding the order to Orders() alone would
    // match nothing in this mode.
    FDev->Queue().push_back(order);

    const std::vector<TOrder*> found = FOrderParser->GetArrOrder(*FDev, received);
    QCOMPARE(found.size(), matched ? 1u : 0u);
    if (matched) {
        // A failed QCOMPARE returns from the test, so front() is reached only when the one
        // expected order is there.
        QCOMPARE(found.front(), order);
        QCOMPARE(order->sNewRcv(), judged);
        // GetArrOrder has only assigned the text. Judging is a separate call, and which one
        // applies depends on the order's class.
        switch (order->OrderClass()) {
        case ocQueryOrder:
            QCOMPARE(int(FOrderParser->GetQueryOrder(*query, query->Params(), order->sNewRcv())), status);
            break;
        case ocSaveOrder:
            QCOMPARE(int(FOrderParser->GetSaveOrder(*order, order->sNewRcv())), status);
            break;
        default:
            QCOMPARE(int(FOrderParser->GetManagerOrder(*order, order->sNewRcv())), status);
        }
    }
    // The outcome must be stored in the order as well as returned. For unmatched rows this shows
    // that the status was left alone.
    QCOMPARE(int(order->OrderStatus()), status);
    // Neither matching nor judging takes the order off the queue; that is left to the caller.
    QCOMPARE(FDev->Queue().size(), 1u);
    if (query)
        QCOMPARE(query->Params().sParamsQueried(), queried);
}

void TestMultiOrderParse::textIsAssignedOnlyToAWaitingHead_data()
{
    // -1 stands for no queue at all; other values are cast back to TOrderStatus.
    QTest::addColumn<int>("headStatus");

    QTest::newRow("empty queue") << -1;
    QTest::newRow("head not yet sent") << int(osUnExecuted);
    QTest::newRow("head already succeeded") << int(osSuccess);
    QTest::newRow("head timed out") << int(osRequestTimedOut);
}

void TestMultiOrderParse::textIsAssignedOnlyToAWaitingHead()
{
    QFETCH(int, headStatus);

    // The text below names this order's word, so its status or its absence from the queue is the
    // only ground for refusing it.
    TQueryOrder* head = FDev->Orders().AddQuery("WMODE");
    TQueryOrder* behind = FDev->Orders().AddQuery("CH");
    behind->SetOrderStatus(osWaitResult);
    // In the "empty queue" row both orders still exist in Orders(), and the one behind is waiting,
    // yet neither may be given the text.
    if (headStatus >= 0) {
        head->SetOrderStatus(TOrderStatus(headStatus));
        FDev->Queue() = {head, behind};
    }

    QVERIFY(FOrderParser->GetArrOrder(*FDev, "+WMODE:FP\r\nOK\r\n").empty());
    QCOMPARE(head->sNewRcv(), QString());
    QCOMPARE(behind->sNewRcv(), QString());
}

// The transport gathers a reply's pieces before it asks; a piece handed in alone is judged as it stands.
void TestMultiOrderParse::pieceHandedInAloneIsJudgedAsItStands()
{
    TQueryOrder* order = FDev->Orders().AddQuery("WMODE");
    order->SetOrderStatus(osWaitResult);
    FDev->Queue().push_back(order);

    const std::vector<TOrder*> first = FOrderParser->GetArrOrder(*FDev, "\r\n+WMODE:FP");
    QCOMPARE(first.size(), 1u);
    QCOMPARE(FOrderParser->GetQueryOrder(*order, order->Params(), order->sNewRcv()), osFailure);
    // Judging the first piece set the order to osFailure. It is still at the head but no longer
    // waiting, so the late OK finds no taker.
    QVERIFY(FOrderParser->GetArrOrder(*FDev, "\r\nOK\r\n").empty());
}

void TestMultiOrderParse::searchReplyAddsADevice_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("expected"); // IP, MAC, name, version; empty when no device

    QTest::newRow("four fields") << "192.168.0.7,0A1B2C3D4E5F,LoRa-Gateway,V1.0.2"
                                 << QStringList{"192.168.0.7", "0A1B2C3D4E5F", "LoRa-Gateway", "V1.0.2"};
    QTest::newRow("three fields") << "192.168.0.7,0A1B2C3D4E5F,LoRa-Gateway" << QStringList{};
    QTest::newRow("five fields") << "192.168.0.7,0A1B2C3D4E5F,LoRa,V1,x" << QStringList{};
    // Outside quotes a blank separates fields just as a comma does, so "A B" makes five fields and
    // the reply is refused.
    QTest::newRow("unquoted name with a space is two fields")
        << "192.168.0.7,0A1B2C3D4E5F,A B,V1" << QStringList{};
    QTest::newRow("quoted IP and quoted name with a space")
        << "\"192.168.0.7\",0A1B2C3D4E5F,\"A B\",V1"
        << QStringList{"192.168.0.7", "0A1B2C3D4E5F", "A B", "V1"};
    // Inside quotes the comma belongs to the name, and each doubled quote stands for one: "Gw,
    // ""1""" is read as Gw, "1".
    QTest::newRow("quoted name with comma and doubled quote")
        << "192.168.0.7,0A1B2C3D4E5F,\"Gw, \"\"1\"\"\",V1"
        << QStringList{"192.168.0.7", "0A1B2C3D4E5F", "Gw, \"1\"", "V1"};
    QTest::newRow("blanks and line end between fields skipped")
        << " 192.168.0.7 , 0A1B2C3D4E5F ,LoRa,V1\r\n"
        << QStringList{"192.168.0.7", "0A1B2C3D4E5F", "LoRa", "V1"};
    // The MAC is told by its form, not its place, so the two middle fields may come in either
    // order. Its letter case is kept.
    QTest::newRow("name and MAC swapped")
        << "192.168.0.7,LoRa,0a1b2c3d4e5f,V1" << QStringList{"192.168.0.7", "0a1b2c3d4e5f", "LoRa", "V1"};
    // The empty text after the last comma counts as a field, which makes five.
    QTest::newRow("trailing comma is a fifth field") << "192.168.0.7,0A1B2C3D4E5F,LoRa,V1," << QStringList{};
    QTest::newRow("bad MAC") << "192.168.0.7,0A:1B:2C:3D:4E:5F,LoRa,V1" << QStringList{};
    QTest::newRow("empty datagram") << "" << QStringList{};
}

void TestMultiOrderParse::searchReplyAddsADevice()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, expected);

    TDevices devs;
    TDevice* dev = FSearchParser->AddNewDev(devs, reply, FromModule);

    QCOMPARE(devs.Count(), expected.isEmpty() ? 0 : 1);
    if (expected.isEmpty()) {
        // A refused reply gives a null pointer, so the test has to return before the device is
        // read.
        QCOMPARE(dev, nullptr);
        return;
    }
    QCOMPARE(dev, devs.GetItem(0));
    QCOMPARE((QStringList{dev->DsIp(), dev->DsMac(), dev->DsName(), dev->DsVer()}), expected);
    QCOMPARE(dev->BindPeerIP(), FromModule.PeerIP);
}

void TestMultiOrderParse::lineModeGivesEachLineToTheOrderEchoedBeforeIt_data()
{
    QTest::addColumn<QStringList>("chunks");
    QTest::addColumn<QList<int>>("expectedOrders"); // indexes into the order list, over all chunks
    QTest::addColumn<QStringList>("expectedReplies");
    // The last line that isn't empty, whether or not an order took it.
    QTest::addColumn<QString>("expectedPrior");

    // Orders: 0 query WMODE, 1 set CH=10, 2 set CH=10 again.
    QTest::newRow("echo then OK in one chunk")
        << QStringList{"AT+CH=10\r\nOK\r\n"} << QList<int>{1} << QStringList{"OK"} << "OK";
    // The echo has to be remembered between calls, since the reply arrives in the next chunk.
    QTest::newRow("echo and reply in separate chunks")
        << QStringList{"AT+WMODE\r\n", "+WMODE:FP\r\n"} << QList<int>{0} << QStringList{"+WMODE:FP"}
        << "+WMODE:FP";
    // An echo is used up by the first line after it: +WMODE:FP goes to the query, while OK reaches
    // no order and is only kept as the prior text.
    QTest::newRow("replies on separate lines: only the first follows the echo")
        << QStringList{"AT+WMODE\r\n+WMODE:FP\r\nOK\r\n"} << QList<int>{0} << QStringList{"+WMODE:FP"}
        << "OK";
    QTest::newRow("without echo nothing matches")
        << QStringList{"+WMODE:FP\r\nOK"} << QList<int>{} << QStringList{} << "OK";
    QTest::newRow("last piece after the last CR LF counts")
        << QStringList{"AT+CH=10\r\nOK"} << QList<int>{1} << QStringList{"OK"} << "OK";
}

void TestMultiOrderParse::lineModeGivesEachLineToTheOrderEchoedBeforeIt()
{
    QFETCH(QStringList, chunks);
    QFETCH(QList<int>, expectedOrders);
    QFETCH(QStringList, expectedReplies);
    QFETCH(QString, expectedPrior);

    std::shared_ptr<IParseOrder> lineParser = std::make_shared<TMultiOrderParse>("find-modules", false);
    TOrders& orders = FDev->Orders();
    // The orders are not queued: line mode looks for the echoed command in the order list.
    orders.AddQuery("WMODE");
    orders.AddSave("CH", "10");
    // Its command text equals that of the order before it. The rows expect index 1, so an echo of
    // AT+CH=10 goes to the first of the two.
    orders.AddSave("CH", "10");

    QList<int> found;
    QStringList replies;
    for (const QString& chunk : chunks) {
        for (TOrder* order : lineParser->GetArrOrder(*FDev, chunk)) {
            for (int i = 0; i < orders.Count(); ++i)
                if (orders.Items(i) == order)
                    found << i;
            // Read inside the loop, before a later chunk could give the same order another text.
            replies << order->sNewRcv();
        }
    }
    QCOMPARE(found, expectedOrders);
    QCOMPARE(replies, expectedReplies);
    QCOMPARE(orders.sPriorRcv(), expectedPrior);
    QVERIFY(FDev->Queue().empty());
}

QTEST_APPLESS_MAIN(TestMultiOrderParse)
#include "tst_MultiOrderParse.moc"
