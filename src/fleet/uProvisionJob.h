#pragma once

#include "uModuleSession.h"
#include "uUnitReport.h"

#include <QObject>
#include <functional>

// Reads one module (version, node id and the twelve parameters) and, when given values to write,
// writes those that differ (or all of them), restarts the module, reads it back and checks that
// every written value stuck. The module is readied for AT text first and, however the job ends, taken
// out of config mode again (or the report says it may be left there). The outcome is in Report() once
// Finished is emitted.
class TProvisionJob : public QObject
{
    Q_OBJECT
public:
    using TProgress = std::function<void(const QString& AsStep)>;

    // ATargets: word -> value in the module's own form (CheckParamValue); empty to only read.
    TProvisionJob(TModuleSession& ASession, const TParamValues& ATargets, bool AbWriteAll,
                  QObject* AParent = nullptr);

    void SetProgress(TProgress AProgress) { FProgress = std::move(AProgress); }
    void Start();
    // Stops at once on a quit request: nothing more is sent but the way out of config mode, which
    // applies nothing, and each word says how far it got (written, sent, not sent), as it does when
    // the write fails. Finishes with 128 plus the signal.
    void Interrupt(int ASignal);
    const TUnitReport& Report() const { return FReport; }
    TUnitReport& Report() { return FReport; }

signals:
    void Finished();

private:
    void Progress(const QString& AsStep);
    void Entered(THandshakeEnd AEnd);
    void ReadBefore(const TModuleSession::TAnswers& AAnswers);
    void Written(const TModuleSession::TAnswers& AAnswers);
    void Restarted(const TModuleSession::TAnswer& AAnswer);
    void Returned(bool AbOk);
    void ReadAfter(const TModuleSession::TAnswers& AAnswers);
    // Puts the answered values into AValues; false, with the report's error set, when any was not
    // answered.
    bool TakeValues(const TModuleSession::TAnswers& AAnswers, TParamValues& AValues);
    // What became of a word the write did not see through, by how far the write got.
    QString UnfinishedOutcome(const QString& AsWord) const;
    // Names the outcome of every word it has not named yet, then takes the module out of config mode,
    // or says that it may be left there.
    void Finish(TExitCode ACode, const QString& AsError = QString());
    void Left(bool AbLeft, const QString& AsWhy);

    // Where a write has got to, so that an interruption can say what became of each word.
    enum class TStage
    {
        Reading,
        Writing,
        Restarting,
        Confirming,
        Leaving,
        Done
    };

    TModuleSession& FSession;
    TParamValues FTargets;
    bool FbWriteAll;
    TProgress FProgress;
    TStage FStage = TStage::Reading;
    bool FbRestartUnconfirmed = false;    // AT+Z went out and its answer never came
    QString FsRestartRefusal;             // the module's answer when it refused AT+Z
    TModuleSession::TAnswers FSetAnswers; // as far as the set got
    TUnitReport FReport;
};
