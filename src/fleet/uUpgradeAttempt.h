#pragma once

#include "uRenovaAttempt.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

// One module's network upgrade as tarvo runs it, alone or as one unit of a fleet: each step with
// news is told as it comes, on whichever thread it comes, and the end once, on the thread of the
// home object: the step that failed, or success.
class TUpgradeAttempt : public TRenovaAttempt
{
public:
    struct TEnd
    {
        bool bSucceeded = false;
        bool bTimedOut = false; // a wait ended without the module's request
        QString sFailedStep;    // the failed step's caption
    };
    using TOnStep = std::function<void(int AIndex, TStepNews ANews, const QString& ACaption)>;
    using TOnEnded = std::function<void(const TEnd& AEnd)>;

    TUpgradeAttempt(std::shared_ptr<ISubject_Renova> AServer, int AiWaitSeconds, QObject* AHome,
                    TOnStep AOnStep, TOnEnded AOnEnded);
    ~TUpgradeAttempt() override;

    // The module is being served its image: stopping now would leave it with part of one.
    bool Transferring() const { return FbTransferring; }

protected:
    void StepNews(int AIndex, TStepNews ANews, const QString& ACaption) override;
    void EnableChanged(bool AbEnable) override;

private:
    void Ended(const TEnd& AEnd);

    QObject* const FHome;
    const TOnStep FOnStep;
    const TOnEnded FOnEnded;
    std::atomic_bool FbTransferring{false};
    std::atomic_bool FbEnded{false};
};
