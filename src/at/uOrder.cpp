/*
 * Builds AT command orders and keeps them in a device's list. Setting an order's word also renders
 * the text to transmit, so the word must not be changed by a way around the setters. TOrders
 * creates an order through AddEx, which gives it a class and tag that belong together, and the
 * other Add functions then fill in the word. Searches and removals in the list go by the tag,
 * while CmdWordOf goes by the actual class.
 */
#include "uOrder.h"

#include <QString>
#include <algorithm>

void TSearchOrder::SetsSearchWord(const QString& AValue)
{
    FsSearchWord = AValue;
    SetsToSendText(EncodeToSend(AValue));
}

QString TQueryOrder::EncodeToSend(const QString& AsCmdWord)
{
    return QStringLiteral("AT+") + AsCmdWord + QStringLiteral("\r\n");
}

void TQueryOrder::SetsCmdWord(const QString& AValue)
{
    FsCmdWord = AValue;
    SetsToSendText(EncodeToSend(AValue));
}

// The equals sign sets this apart from a query: CH with 5 gives AT+CH=5 and CR LF, and empty
// parameters still leave the equals sign.
QString TSaveOrder::EncodeToSend(const QString& AsCmdWord, const QString& AsParams)
{
    return QStringLiteral("AT+") + AsCmdWord + u'=' + AsParams + QStringLiteral("\r\n");
}

void TSaveOrder::SetCmdParams(const QString& AsCmdWord, const QString& AsParams)
{
    FsCmdWord = AsCmdWord;
    FParams.SetsParamsChanged(AsParams);
    SetsToSendText(EncodeToSend(AsCmdWord, AsParams));
}

QString TManagerOrder::EncodeToSend(const QString& AsCmdWord)
{
    return TQueryOrder::EncodeToSend(AsCmdWord);
}

void TManagerOrder::SetsCmdWord(const QString& AValue)
{
    FsCmdWord = AValue;
    SetsToSendText(EncodeToSend(AValue));
}

bool TManagerOrder::IsStateChangingWord(const QString& AsCmdWord)
{
    // Whole words are compared: entm matches, ENTMX does not.
    for (const char* word : {"Z", "RELD", "ENTM"})
        if (AsCmdWord.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace {

std::unique_ptr<TOrder> MakeOrder(TOrderClass AOrderClass)
{
    switch (AOrderClass) {
    case ocSearchOrder:
        return std::make_unique<TSearchOrder>();
    case ocQueryOrder:
        return std::make_unique<TQueryOrder>();
    case ocSaveOrder:
        return std::make_unique<TSaveOrder>();
    case ocManagerOrder:
        return std::make_unique<TManagerOrder>();
    case ocOrder:
        break;
    }
    return std::make_unique<TOrder>();
}

} // namespace

TOrder* TOrders::AddEx(TOrderClass AOrderClass)
{
    // The order lives on the heap, so the returned pointer stays good when FItems grows, until
    // RemoveAll or the end of the list deletes the order.
    FItems.push_back(MakeOrder(AOrderClass));
    FItems.back()->SetOrderClass(AOrderClass);
    return FItems.back().get();
}

TQueryOrder* TOrders::AddQuery(const QString& AsCmdWord)
{
    // The cast holds because MakeOrder creates a TQueryOrder for exactly this tag.
    auto* order = static_cast<TQueryOrder*>(AddEx(ocQueryOrder));
    order->SetsCmdWord(AsCmdWord);
    return order;
}

TSaveOrder* TOrders::AddSave(const QString& AsCmdWord, const QString& AsParams)
{
    auto* order = static_cast<TSaveOrder*>(AddEx(ocSaveOrder));
    order->SetCmdParams(AsCmdWord, AsParams);
    return order;
}

TManagerOrder* TOrders::AddManager(const QString& AsCmdWord)
{
    auto* order = static_cast<TManagerOrder*>(AddEx(ocManagerOrder));
    order->SetsCmdWord(AsCmdWord);
    return order;
}

TManagerOrder* TOrders::FindManagerCmd(const QString& AsCmdWord) const
{
    for (const auto& order : FItems) {
        if (order->OrderClass() != ocManagerOrder)
            continue;
        // The tag is writable, so a mistagged order is skipped rather than mis-cast.
        auto* manager = dynamic_cast<TManagerOrder*>(order.get());
        // Exact case here, unlike IsStateChangingWord: an order added as z is not found under Z,
        // though it counts as changing the state.
        if (manager && manager->sCmdWord() == AsCmdWord)
            return manager;
    }
    return nullptr;
}

void TOrders::RemoveAll(TOrderClass AOrderClass)
{
    FItems.erase(std::remove_if(FItems.begin(), FItems.end(),
                                [AOrderClass](const std::unique_ptr<TOrder>& AOrder) {
                                    return AOrder->OrderClass() == AOrderClass;
                                }),
                 FItems.end());
}

QString CmdWordOf(const TOrder& AOrder)
{
    // The three classes are siblings, so at most one cast succeeds, and a changed tag makes no
    // difference.
    if (const auto* query = dynamic_cast<const TQueryOrder*>(&AOrder))
        return query->sCmdWord();
    if (const auto* save = dynamic_cast<const TSaveOrder*>(&AOrder))
        return save->sCmdWord();
    if (const auto* manager = dynamic_cast<const TManagerOrder*>(&AOrder))
        return manager->sCmdWord();
    return {};
}
