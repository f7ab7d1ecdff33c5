#pragma once

#include "uOneKeySetRun.h"
#include "uOrder.h"
#include "uTrxClock.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TDevice;
class TTrx;

// Follows each module's one-key set to its end and tells the end in one line: every word written
// and the module restarted, or where the set stopped and the state the module is left in. A watch
// on each set, on the transport's clock, notices a line that stays quiet longer than any order may
// take.
class TOneKeySets : public QObject
{
    Q_OBJECT
public:
    enum TEnd
    {
        seRestarted,      // every word written, and the module answered its restart
        seRestartUnknown, // every word written, the restart sent but never answered
        seInConfigMode    // stopped before the restart: the module is still in config mode
    };
    using TOnEnd = std::function<void(TEnd AEnd, const QString& AsText)>;

    explicit TOneKeySets(TTrx& ATrx, QObject* AParent = nullptr);
    ~TOneKeySets() override;

    // Follows a set of AWords (in queue order; the restart follows them) on the module.
    void Begin(TDevice* ADev, const QStringList& AWords, TOnEnd AOnEnd);
    // An outcome of a set word or of the restart, as the transport reported it.
    void Outcome(TDevice* ADev, const QString& AsWord, TOrderStatus AStatus);
    bool Running(const TDevice* ADev) const;
    QList<TDevice*> RunningDevs() const;
    // Sends nothing more of the module's set after the order on its way; the set ends with that
    // order's outcome (at once when none is on its way).
    void Stop(TDevice* ADev);

private:
    struct TSet
    {
        TOneKeySetRun Run;
        int iWordsLeft = -1; // set words not yet written; -1 while no set runs
        bool bStopping = false;
        TOnEnd OnEnd;
        std::shared_ptr<ITrxTimer> Watch;
    };
    void Watch(TDevice* ADev);
    void WatchExpired(TDevice* ADev);
    void EndStopped(TDevice* ADev, const QString& AsText);
    void End(TDevice* ADev, TEnd AEnd, const QString& AsText);

    TTrx& FTrx;
    QHash<const TDevice*, TSet> FSets;
};
