#pragma once

#include "uParseIntf.h"

// The command word a reply names ("+WORD:value", after any echoed command line), or empty: a
// query's answer names its word.
QString WordNamedByReply(const QString& AsReply);

// The reply parser. It keeps no state between calls: the device's queue, order list and the device
// list are passed in, and what it finds is written into them.
class TMultiOrderParse : public IParseOrder, public IParseSearch
{
public:
    // AbWaitModuleRespond true: a received text answers the order waiting at the head of the
    // device's queue. False: the text is read line by line, and each line answers the order whose
    // command the module echoed on the line before; this needs a module that echoes every command.
    explicit TMultiOrderParse(const QString& AsSearchWord, bool AbWaitModuleRespond = true);

    QString sSearchWord() const { return FsSearchWord; }

    TDevice* AddNewDev(TDevices& ADevs, const QString& AsText, const TrSocketBinding& ABinding) override;

    std::vector<TOrder*> GetArrOrder(TDevice& ADev, const QString& AsText) override;
    TOrderStatus GetQueryOrder(TQueryOrder& AOrder, TOdrParams& AParams, const QString& AsText) override;
    TOrderStatus GetSaveOrder(TOrder& AOrder, const QString& AsText) override;
    TOrderStatus GetManagerOrder(TOrder& AOrder, const QString& AsText) override;

private:
    static std::vector<TOrder*> MatchQueueHead(TDevice& ADev, const QString& AsText);
    static std::vector<TOrder*> MatchEchoedLines(TOrders& AOrders, const QString& AsText);
    static TOrderStatus JudgeOkReply(TOrder& AOrder, const QString& AsText);

    QString FsSearchWord;
    bool FbWaitModuleRespond;
};
