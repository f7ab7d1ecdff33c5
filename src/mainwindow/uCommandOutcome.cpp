#include "uCommandOutcome.h"

#include "uMainRes.h"

std::optional<TOutcomeLine> ReplyOutcome(TReplyKind AKind, TOrderStatus AStatus, const QString& AsMac,
                                         const QString& AsWord)
{
    const bool query = AKind == rkQuery;
    TOutcomeLine outcome;
    const TResString* text = nullptr;
    switch (AStatus) {
    case osFailure:
        text = query ? &resQueryFail : &resSetFail;
        break;
    case osSuccess:
        text = query ? &resQuerySuccess : &resSetSuccess;
        outcome.Ok = true;
        break;
    case osRequestTimedOut:
        text = &resRequestTimedOut;
        break;
    case osNotConfirmed:
        text = &resNotConfirmed;
        break;
    default:
        return std::nullopt;
    }
    outcome.Text = QStringLiteral("%1-%2-[%3]").arg(GetResString(*text), AsMac, AsWord);
    return outcome;
}

QString SetReplyWord(const TOrder& AOrder)
{
    return AOrder.OrderClass() == ocSaveOrder ? static_cast<const TSaveOrder&>(AOrder).sCmdWord()
                                              : static_cast<const TManagerOrder&>(AOrder).sCmdWord();
}

TOutcomeLine ConfigModeOutcome(bool AbEntered)
{
    if (AbEntered)
        return {QStringLiteral("Enter config mode Succeed   (^_^) "), true};
    return {QStringLiteral("Enter config mode Failure!   T_T "), false};
}

TOutcomeLine OneKeySetOutcome(TOneKeySets::TEnd AEnd, const QString& AsText)
{
    return {AsText, AEnd == TOneKeySets::seRestarted};
}

QString UnsettledNote(TOneKeySets::TEnd AEnd)
{
    switch (AEnd) {
    case TOneKeySets::seRestartUnknown:
        return QStringLiteral("not confirmed");
    case TOneKeySets::seInConfigMode:
        return QStringLiteral("not sent");
    case TOneKeySets::seRestarted:
        break;
    }
    return QString();
}
