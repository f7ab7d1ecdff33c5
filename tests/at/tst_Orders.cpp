/*
 * Checks how an order list creates orders of each kind with the text they send, how rewriting a
 * word or parameters affects that text, and how a management order is found by its word. Each test
 * fills a list of its own through the Add methods and works on the returned pointers while that
 * list is in scope. The framing cases come from a table; the other tests cover where the word, the
 * sent text and the parameter items may differ from one another.
 */
#include "uOrder.h"

#include <QTest>
#include <stdexcept>

class TestOrders : public QObject
{
    Q_OBJECT

private slots:
    void addBuildsAnUnsentOrderWithItsText_data();
    void addBuildsAnUnsentOrderWithItsText();
    void newQueryOrderHasEmptyParamsAndIsNotExpanded();
    void writingTheWordReencodesButWritingTheTextLeavesTheWord();
    void setOrderSpreadsItsParameterTextOverExistingItemsOnly();
    void findManagerCmdTakesTheOldestExactMatch_data();
    void findManagerCmdTakesTheOldestExactMatch();
    void findManagerCmdSkipsAnOrderTaggedManagerThatIsNone();
    void itemsOutsideTheListAreAnError();
};

void TestOrders::addBuildsAnUnsentOrderWithItsText_data()
{
    // The order class travels as an int, so the table needs no knowledge of the enum type.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("expectedText");

    QTest::newRow("query has no ? and no =") << int(ocQueryOrder) << "WMODE"
                                             << ""
                                             << "AT+WMODE\r\n";
    QTest::newRow("set puts the parameters after =") << int(ocSaveOrder) << "CH"
                                                     << "10"
                                                     << "AT+CH=10\r\n";
    // The "=" must stay even with nothing after it, because without it the text would be the same
    // as a query for CH.
    QTest::newRow("set with empty parameters keeps =") << int(ocSaveOrder) << "CH"
                                                       << ""
                                                       << "AT+CH=\r\n";
    QTest::newRow("management is framed like a query") << int(ocManagerOrder) << "Z"
                                                       << ""
                                                       << "AT+Z\r\n";
    QTest::newRow("word inserted unchanged, no trim or case change") << int(ocQueryOrder) << " wMode "
                                                                     << ""
                                                                     << "AT+ wMode \r\n";
    QTest::newRow("parameters inserted unchanged") << int(ocSaveOrder) << "UART"
                                                   << "115200,8,1,\"a b\""
                                                   << "AT+UART=115200,8,1,\"a b\"\r\n";
    // A search order gets neither the AT+ prefix nor the line end that the other kinds get.
    QTest::newRow("search word sent bare, without line end") << int(ocSearchOrder) << "abc"
                                                             << ""
                                                             << "abc";
}

void TestOrders::addBuildsAnUnsentOrderWithItsText()
{
    QFETCH(int, kind);
    QFETCH(QString, word);
    QFETCH(QString, params);
    QFETCH(QString, expectedText);

    TOrders orders;
    TOrder* order = nullptr;
    switch (kind) {
    case ocQueryOrder:
        order = orders.AddQuery(word);
        break;
    case ocSaveOrder:
        order = orders.AddSave(word, params);
        break;
    case ocManagerOrder:
        order = orders.AddManager(word);
        break;
    // A search order is made by its class and given its word afterwards, so this branch also
    // checks that setting the word produces the text to send.
    default:
        order = orders.AddEx(ocSearchOrder);
        static_cast<TSearchOrder*>(order)->SetsSearchWord(word);
        QVERIFY(dynamic_cast<TSearchOrder*>(order));
    }

    QCOMPARE(orders.Count(), 1);
    QCOMPARE(orders.Items(0), order);
    QCOMPARE(int(order->OrderClass()), kind);
    QCOMPARE(order->sToSendText(), expectedText);
    // A new order counts as not executed, has been sent zero times and holds no reply.
    QCOMPARE(order->OrderStatus(), osUnExecuted);
    QCOMPARE(order->iSendedNum(), 0);
    QCOMPARE(order->sNewRcv(), QString());
}

void TestOrders::newQueryOrderHasEmptyParamsAndIsNotExpanded()
{
    TOrders orders;
    TQueryOrder* query = orders.AddQuery("WMODE");

    QCOMPARE(query->sCmdWord(), QString("WMODE"));
    QCOMPARE(query->Params().Count(), 0);
    QCOMPARE(query->Params().sParamsQueried(), QString());
    QVERIFY(!query->bExpand());
    QVERIFY(!orders.FindManagerCmd("WMODE"));
}

void TestOrders::writingTheWordReencodesButWritingTheTextLeavesTheWord()
{
    TOrders orders;
    TQueryOrder* query = orders.AddQuery("WMODE");
    TManagerOrder* manager = orders.AddManager("Z");

    // Setting the word rebuilds the text to send, for management orders as well as queries.
    query->SetsCmdWord("CH");
    manager->SetsCmdWord("ENTM");
    QCOMPARE(query->sToSendText(), QString("AT+CH\r\n"));
    QCOMPARE(manager->sToSendText(), QString("AT+ENTM\r\n"));

    // Replaces the text alone. The word stays CH, so from here on the text can't be used to tell
    // which command the order stands for.
    query->SetsToSendText("free text");
    QCOMPARE(query->sToSendText(), QString("free text"));
    QCOMPARE(query->sCmdWord(), QString("CH"));
}

void TestOrders::setOrderSpreadsItsParameterTextOverExistingItemsOnly()
{
    TOrders orders;
    // The three values go into the text to send but create no parameter items, so the changed text
    // composed from the items is empty.
    TSaveOrder* save = orders.AddSave("UART", "9600,8,1");
    QCOMPARE(save->Params().Count(), 0);
    QCOMPARE(save->Params().sParamsChanged(), QString());

    save->Params().Add();
    save->Params().Add();
    // Two items meet three values: they take 115200 and 8, and the 1 reaches no item. The text to
    // send is built from the full parameter text and still ends in 8,1.
    save->SetCmdParams("UART", "115200,8,1");
    QCOMPARE(save->sCmdWord(), QString("UART"));
    QCOMPARE(save->Params().Items(0)->sParamChanged(), QString("115200"));
    QCOMPARE(save->Params().Items(1)->sParamChanged(), QString("8"));
    QCOMPARE(save->sToSendText(), QString("AT+UART=115200,8,1\r\n"));
}

void TestOrders::findManagerCmdTakesTheOldestExactMatch_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("expectedIndex");

    // Z stands at indexes 1 and 2 of the list built in the test, and the lower index must win.
    QTest::newRow("duplicates kept, oldest found") << "Z" << 1;
    QTest::newRow("case-sensitive") << "z" << -1;
    QTest::newRow("query with the word is no management order") << "WMODE" << -1;
    QTest::newRow("set with the word is no management order") << "CH" << -1;
    QTest::newRow("empty word") << "" << -1;
}

void TestOrders::findManagerCmdTakesTheOldestExactMatch()
{
    QFETCH(QString, word);
    QFETCH(int, expectedIndex);

    TOrders orders;
    // The order of these calls fixes the indexes the table refers to: the query is 0, the two
    // management orders are 1 and 2, the set order is 3.
    orders.AddQuery("WMODE");
    orders.AddManager("Z");
    orders.AddManager("Z");
    orders.AddSave("CH", "1");
    QCOMPARE(orders.Count(), 4);

    // An expected index of -1 stands for "not found" and is turned into a null pointer here, since
    // asking the list for a negative index throws.
    TOrder* expected = expectedIndex < 0 ? nullptr : orders.Items(expectedIndex);
    QCOMPARE(static_cast<TOrder*>(orders.FindManagerCmd(word)), expected);
}

void TestOrders::findManagerCmdSkipsAnOrderTaggedManagerThatIsNone()
{
    TOrders orders;
    // Changes only the class tag; the object is still a query order. The search must not hand it
    // out as a management order, so it has to pass over this older match and return the real one
    // behind it.
    orders.AddQuery("Z")->SetOrderClass(ocManagerOrder);
    TManagerOrder* real = orders.AddManager("Z");

    QCOMPARE(orders.FindManagerCmd("Z"), real);
}

void TestOrders::itemsOutsideTheListAreAnError()
{
    TOrders orders;
    orders.AddManager("Z");
    // With one order in the list, 1 is the first index past the end. Callers get an exception for
    // it, not a null pointer, and the same goes for a negative index.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, orders.Items(1));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, orders.Items(-1));
}

QTEST_APPLESS_MAIN(TestOrders)
#include "tst_Orders.moc"
