#pragma once

#include "uParam.h"

#include <QString>
#include <array>
#include <deque>
#include <memory>
#include <vector>

enum TOrderStatus
{
    osUnExecuted,
    osFailure,
    osSuccess,
    osWaitResult,
    osRequestTimedOut,
    // An order that changes the module's state was sent once and its answer never came: whether
    // the module carried it out is unknown until the module is observed.
    osNotConfirmed
};

// Kind tag of an order, set when the order list creates it. The transport and the reply parser
// dispatch on the tag; code that needs the order's members casts to the actual class.
enum TOrderClass
{
    ocOrder,
    ocSearchOrder,
    ocQueryOrder,
    ocSaveOrder,
    ocManagerOrder
};

// Parameter command words of a LoRa module; the member names are the words as they are sent and the
// ordinals route a query result to its control.
enum class TCmd
{
    WMODE,
    RSNUM,
    TMODE,
    SLOT,
    PMODE,
    WTM,
    UART,
    SPD,
    CH,
    ADDR,
    FEC,
    PWR,
    KEY
};

inline constexpr std::array<const char*, 13> CmdWords = {
    "WMODE", "RSNUM", "TMODE", "SLOT", "PMODE", "WTM", "UART", "SPD", "CH", "ADDR", "FEC", "PWR", "KEY"};

// One AT command for one device: the text to transmit and the state of waiting for its reply. Orders
// never transmit or parse; they encode their text when their word is set.
class TOrder
{
public:
    virtual ~TOrder() = default;

    TOrderClass OrderClass() const { return FOrderClass; }
    void SetOrderClass(TOrderClass AValue) { FOrderClass = AValue; }
    QString sToSendText() const { return FsToSendText; }
    void SetsToSendText(const QString& AValue) { FsToSendText = AValue; }
    QString sNewRcv() const { return FsNewRcv; }
    void SetsNewRcv(const QString& AValue) { FsNewRcv = AValue; }
    int iSendedNum() const { return FiSendedNum; }
    void IncSendNum() { ++FiSendedNum; }
    void ResetSendNum() { FiSendedNum = 0; }
    TOrderStatus OrderStatus() const { return FOrderStatus; }
    void SetOrderStatus(TOrderStatus AValue) { FOrderStatus = AValue; }
    // A restart, a factory reset or leaving config mode: sent twice, it would act twice, so the
    // transport never sends it again, whatever its caller asks.
    virtual bool bChangesState() const { return false; }

private:
    QString FsToSendText;
    int FiSendedNum = 0;
    QString FsNewRcv;
    TOrderClass FOrderClass = ocOrder;
    TOrderStatus FOrderStatus = osUnExecuted;
};

// The network search: the search word is sent as it is, without any framing.
class TSearchOrder : public TOrder
{
public:
    static QString EncodeToSend(const QString& AsSearchWord) { return AsSearchWord; }

    QString sSearchWord() const { return FsSearchWord; }
    void SetsSearchWord(const QString& AValue);

private:
    QString FsSearchWord;
};

class TQueryOrder : public TOrder
{
public:
    static QString EncodeToSend(const QString& AsCmdWord);

    QString sCmdWord() const { return FsCmdWord; }
    void SetsCmdWord(const QString& AValue);
    QString sCatg() const { return FsCatg; }
    void SetsCatg(const QString& AValue) { FsCatg = AValue; }
    // The batch send transmits a query order only while this is set.
    bool bExpand() const { return FbExpand; }
    void SetbExpand(bool AValue) { FbExpand = AValue; }
    TOdrParams& Params() { return FParams; }
    const TOdrParams& Params() const { return FParams; }

private:
    QString FsCmdWord;
    TOdrParams FParams;
    QString FsCatg;
    bool FbExpand = false;
};

class TSaveOrder : public TOrder
{
public:
    static QString EncodeToSend(const QString& AsCmdWord, const QString& AsParams);

    QString sCmdWord() const { return FsCmdWord; }
    TOdrParams& Params() { return FParams; }
    const TOdrParams& Params() const { return FParams; }
    void SetCmdParams(const QString& AsCmdWord, const QString& AsParams);

private:
    QString FsCmdWord;
    TOdrParams FParams;
};

class TManagerOrder : public TOrder
{
public:
    static QString EncodeToSend(const QString& AsCmdWord);

    QString sCmdWord() const { return FsCmdWord; }
    void SetsCmdWord(const QString& AValue);
    bool bChangesState() const override { return IsStateChangingWord(FsCmdWord); }

    // "Z" (restart), "RELD" (factory values) and "ENTM" (leave config mode), in any case.
    static bool IsStateChangingWord(const QString& AsCmdWord);

private:
    QString FsCmdWord;
};

// The command word of a query, set or management order; empty for a search order.
QString CmdWordOf(const TOrder& AOrder);

// A device's orders, in the order they were added; duplicates are kept. The list owns its orders.
class TOrders
{
public:
    TOrders() = default;
    TOrders(const TOrders&) = delete;
    TOrders& operator=(const TOrders&) = delete;

    TOrder* AddEx(TOrderClass AOrderClass);
    TQueryOrder* AddQuery(const QString& AsCmdWord);
    TSaveOrder* AddSave(const QString& AsCmdWord, const QString& AsParams);
    TManagerOrder* AddManager(const QString& AsCmdWord);
    // The oldest management order with exactly this word (case-sensitive), or nullptr.
    TManagerOrder* FindManagerCmd(const QString& AsCmdWord) const;
    // Frees every order of that kind. No queue may still refer to one of them.
    void RemoveAll(TOrderClass AOrderClass);

    int Count() const { return static_cast<int>(FItems.size()); }
    // Throws std::out_of_range for an index outside the list.
    TOrder* Items(int AIndex) const { return FItems.at(AIndex).get(); }

    // The reply line seen last; only the line-matching reply mode keeps it.
    QString sPriorRcv() const { return FsPriorRcv; }
    void SetsPriorRcv(const QString& AValue) { FsPriorRcv = AValue; }

private:
    std::vector<std::unique_ptr<TOrder>> FItems;
    QString FsPriorRcv;
};

// A device's send queue, first in first out. It only refers to orders owned by the same device's
// TOrders, so the queue must be emptied before an order it holds is deleted from the list.
using TOrderQueue = std::deque<TOrder*>;
