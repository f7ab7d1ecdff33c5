#pragma once

#include "uOneKeySets.h"
#include "uOrder.h"

#include <QString>
#include <optional>

// The line a command's end gives in the log and the status bar, and whether it tells a success.
struct TOutcomeLine
{
    QString Text;
    bool Ok = false;

    bool operator==(const TOutcomeLine& AOther) const { return Text == AOther.Text && Ok == AOther.Ok; }
};

enum TReplyKind
{
    rkQuery, // a parameter read
    rkSet    // a set order or a management order (restart, leaving config mode)
};

// What the module's reply to an order tells: success, failure, no answer in time, or a state change
// not confirmed; nullopt while the order has no outcome yet.
std::optional<TOutcomeLine> ReplyOutcome(TReplyKind AKind, TOrderStatus AStatus, const QString& AsMac,
                                         const QString& AsWord);
// The command word of an order that reaches the window as a set reply.
QString SetReplyWord(const TOrder& AOrder);

// The end of the config-mode handshake.
TOutcomeLine ConfigModeOutcome(bool AbEntered);

// A one-key set's end: its line tells a success only when the module answered its restart.
TOutcomeLine OneKeySetOutcome(TOneKeySets::TEnd AEnd, const QString& AsText);
// What the module's record says of a set that left it unsettled; empty when the module restarted.
QString UnsettledNote(TOneKeySets::TEnd AEnd);
