#pragma once

#include "uProvisionRecord.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

// What became of one unit of a fleet run, ready for the report in both of its forms and as the
// module's provisioning record.
struct TFleetOutcome
{
    int iUnit = 0;
    // What a resumed run matches a unit by: the MAC of a network module, else its serial port.
    QString sKey;
    QString sLink;
    bool bPassed = false;
    QString sResult; // "ok", or what kind of failure
    QString sError;
    QStringList CsvRow; // in the order of the report's header
    QJsonObject Json;
    TProvisionRecord Record;
};

// One module's work in a fleet run. Started once; asked to stop (for a quit request's signal) at most
// once, after which it ends as soon as it can without leaving a change half made. It reports exactly
// once.
class TFleetUnit
{
public:
    using TFinished = std::function<void(const TFleetOutcome& AOutcome)>;

    virtual ~TFleetUnit() = default;
    virtual void Start(TFinished AFinished) = 0;
    virtual void Stop(int ASignal) = 0;
};

// Runs the units of a fleet, at most a given number at once, the next one starting as soon as one
// ends. Everything happens on the thread that calls Run; units that need a thread of their own
// bring it.
class TFleetRunner : public QObject
{
public:
    using TMakeUnit = std::function<std::unique_ptr<TFleetUnit>(int AiUnit)>;
    using TStarted = std::function<void(int AiUnit)>;
    using TFinished = std::function<void(const TFleetOutcome& AOutcome)>;

    explicit TFleetRunner(int AiJobs, QObject* AParent = nullptr);
    ~TFleetRunner() override;

    void SetOnStarted(TStarted AOnStarted) { FOnStarted = std::move(AOnStarted); }
    void SetOnFinished(TFinished AOnFinished) { FOnFinished = std::move(AOnFinished); }

    // Makes and starts the units numbered in AUnits, in that order, and returns once every unit it
    // started has ended. The outcomes, in the order the units ended.
    QList<TFleetOutcome> Run(const QList<int>& AUnits, const TMakeUnit& AMake);
    // No further unit starts, and the running ones are asked to stop.
    void Stop(int ASignal);
    bool Stopped() const { return FbStopped; }

private:
    void StartMore();
    void Ended(int AiUnit, const TFleetOutcome& AOutcome);

    const int FiJobs;
    TStarted FOnStarted;
    TFinished FOnFinished;
    QList<int> FWaiting;
    TMakeUnit FMake;
    std::map<int, std::unique_ptr<TFleetUnit>> FRunning;
    QList<TFleetOutcome> FOutcomes;
    bool FbStopped = false;
    std::function<void()> FAllEnded;
};
