// What the panel's read and one-key set put on a module's queue: every read word but the key, each
// sent anew; the set's words in order with one restart after them, and no set left from before.
#include "uDevice.h"
#include "uOrder.h"
#include "uPanelOrders.h"

#include <QtTest>

namespace {

// The queue's words, each marked unless it is to be sent anew.
QStringList QueueOf(TDevice& ADev)
{
    QStringList entries;
    for (TOrder* order : ADev.Queue()) {
        if (order->OrderStatus() != osUnExecuted)
            entries << QStringLiteral("(not anew)");
        switch (order->OrderClass()) {
        case ocQueryOrder:
            entries << static_cast<TQueryOrder*>(order)->sCmdWord();
            break;
        case ocSaveOrder:
            entries << static_cast<TSaveOrder*>(order)->sCmdWord();
            break;
        default:
            entries << static_cast<TManagerOrder*>(order)->sCmdWord();
            break;
        }
    }
    return entries;
}

} // namespace

class TestPanelOrders : public QObject
{
    Q_OBJECT

private slots:
    void aReadQueuesEveryParameterButTheKey()
    {
        const QStringList words = {"WMODE", "RSNUM", "TMODE", "SLOT", "PMODE", "WTM",
                                   "UART",  "SPD",   "CH",    "ADDR", "FEC",   "PWR"};
        TDevice device;
        AddPanelQueries(device.Orders());
        device.Orders().AddSave("SPD", "3");
        // An earlier read's outcome does not keep an order from being sent again.
        device.Orders().Items(0)->SetOrderStatus(osSuccess);
        QCOMPARE(QueuePanelQueries(device), words);
        QCOMPARE(QueueOf(device), words);
    }

    void aReadOfAModuleWithoutReadOrdersQueuesNothing()
    {
        TDevice device;
        QVERIFY(QueuePanelQueries(device).isEmpty());
        QVERIFY(device.Queue().empty());
    }

    void aOneKeySetReplacesTheLastOneAndEndsWithOneRestart()
    {
        TDevice device;
        AddPanelQueries(device.Orders());
        QueueOneKeySet(device, {{"SPD", "3"}, {"FEC", "1"}});
        device.Queue().clear();
        device.Orders().Items(device.Orders().Count() - 1)->SetOrderStatus(osSuccess);

        const QList<QPair<QString, QString>> queued = QueueOneKeySet(device, {{"CH", "5"}, {"PWR", "20"}});
        const QList<QPair<QString, QString>> expected = {{"CH", "5"}, {"PWR", "20"}, {"Z", ""}};
        QCOMPARE(queued, expected);
        QCOMPARE(QueueOf(device), QStringList({"CH", "PWR", "Z"}));
        int restarts = 0;
        for (int i = 0; i < device.Orders().Count(); ++i)
            restarts += device.Orders().Items(i)->OrderClass() == ocManagerOrder;
        QCOMPARE(restarts, 1);
    }
};

QTEST_GUILESS_MAIN(TestPanelOrders)
#include "tst_panelorders.moc"
