#include "uUpgradeAttempt.h"

TUpgradeAttempt::TUpgradeAttempt(std::shared_ptr<ISubject_Renova> AServer, int AiWaitSeconds, QObject* AHome,
                                 TOnStep AOnStep, TOnEnded AOnEnded)
    : TRenovaAttempt(std::move(AServer), AiWaitSeconds)
    , FHome(AHome)
    , FOnStep(std::move(AOnStep))
    , FOnEnded(std::move(AOnEnded))
{}

TUpgradeAttempt::~TUpgradeAttempt()
{
    // Before the members that the hooks use go.
    RenovaSvr()->UnregisterObserver(this);
}

void TUpgradeAttempt::StepNews(int AIndex, TStepNews ANews, const QString& ACaption)
{
    if (AIndex == TransferStep)
        FbTransferring = true;
    FOnStep(AIndex, ANews, ACaption);
    if (IsFailure(ANews))
        Ended({false, ANews == TStepNews::TimedOut, ACaption});
}

void TUpgradeAttempt::EnableChanged(bool AbEnable)
{
    // A failure has told its end with its step already; a success has no step of its own to tell it.
    if (!AbEnable && Succeeded())
        Ended({true, false, QString()});
}

void TUpgradeAttempt::Ended(const TEnd& AEnd)
{
    if (FbEnded.exchange(true))
        return;
    QMetaObject::invokeMethod(
        FHome, [onEnded = FOnEnded, AEnd] { onEnded(AEnd); }, Qt::QueuedConnection);
}
