#pragma once

#include "uFleetRunner.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <map>

// How a fleet run shows itself on standard error. On a terminal: one status line, rewritten as units
// start and end and once a second (units done, failed, in flight, elapsed time, rate, then the last
// step of each unit in flight), and a table of every unit at the end. Elsewhere: plain lines, each
// unit's steps and its end.
class TFleetProgress : public QObject
{
public:
    TFleetProgress(int AiTotal, bool AbLive, QObject* AParent = nullptr);

    void Started(int AiUnit);
    void Step(int AiUnit, const QString& AsLink, const QString& AsStep);
    void Finished(const TFleetOutcome& AOutcome);
    // Ends the status line; on a terminal, the table of AOutcomes in unit order follows.
    void Close(QList<TFleetOutcome> AOutcomes);

private:
    void Show();

    const int FiTotal;
    const bool FbLive;
    int FiDone = 0;
    int FiFailed = 0;
    int FiInFlight = 0;
    // The link and last step of each unit in flight that has taken one.
    std::map<int, std::pair<QString, QString>> FSteps;
    QElapsedTimer FElapsed;
    QTimer FTick;
};
