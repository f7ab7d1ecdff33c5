/*
 * Fills a module's send queue from its own order list: orders are reset to unexecuted and appended
 * as pointers, so queue and list share the same objects. Whatever is already queued stays ahead.
 */
#include "uPanelOrders.h"

#include "uDevice.h"
#include "uOrder.h"

namespace {

// Puts the module's orders of the class on its queue, in list order, each to be sent anew.
QList<TOrder*> QueueAll(TDevice& ADev, TOrderClass AClass)
{
    QList<TOrder*> queued;
    TOrders& orders = ADev.Orders();
    for (int i = 0; i < orders.Count(); ++i) {
        TOrder* order = orders.Items(i);
        if (order->OrderClass() != AClass)
            continue;
        order->SetOrderStatus(osUnExecuted);
        ADev.Queue().push_back(order);
        queued << order;
    }
    return queued;
}

} // namespace

void AddPanelQueries(TOrders& AOrders)
{
    // Stops before KEY, so no word from there on in CmdWords gets a read order.
    for (int word = 0; word < int(TCmd::KEY); ++word)
        AOrders.AddQuery(QLatin1String(CmdWords[word]));
}

QStringList QueuePanelQueries(TDevice& ADev)
{
    QStringList words;
    for (const TOrder* order : QueueAll(ADev, ocQueryOrder))
        words << static_cast<const TQueryOrder*>(order)->sCmdWord();
    return words;
}

QList<QPair<QString, QString>> QueueOneKeySet(TDevice& ADev, const QList<QPair<QString, QString>>& ASets)
{
    TOrders& orders = ADev.Orders();
    // Without this, QueueAll would queue the sets of an earlier call again.
    orders.RemoveAll(ocSaveOrder);
    for (const auto& [word, text] : ASets)
        orders.AddSave(word, text);
    QueueAll(ADev, ocSaveOrder);
    TManagerOrder* restart = orders.FindManagerCmd(RestartWord);
    // Added once; later sets reuse it.
    if (!restart)
        restart = orders.AddManager(RestartWord);
    restart->SetOrderStatus(osUnExecuted);
    ADev.Queue().push_back(restart);
    QList<QPair<QString, QString>> queued = ASets;
    // Two sets thus answer three pairs, the last being "Z" with an empty text.
    queued.append({QString(RestartWord), QString()});
    return queued;
}
