#pragma once

#include "uHandshakeDialogue.h"
#include "uOneKeySets.h"
#include "uOrder.h"
#include "uTrxClock.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

class TDevice;
class TModuleTurns;
class TTrx;

// Leaves the modules as found when the window closes. It knows which modules the window put into
// config mode and has not seen leave it. On closing, a running one-key set sends nothing more after
// the order on its way, a running command ends (one not yet started is dropped), and then each
// module still in config mode is taken out of it by an AT+ENTM whose answer is awaited; a module
// that restarted, or may have, is sent nothing more. Every module's end is told in a line, and the
// window closes once each is told, or after a bound of a few seconds with the rest said to be left
// in config mode. Its bound runs on the transport's clock.
class TClosingRun : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultBoundMs = 6000;
    // A line about the module, and whether it tells a success.
    using TShow = std::function<void(TDevice* ADev, const QString& AsText, bool AbOk)>;

    TClosingRun(TTrx& ATrx, TOneKeySets& ASets, TModuleTurns& ATurns, TShow AShow, QObject* AParent = nullptr,
                int AiBoundMs = DefaultBoundMs);
    ~TClosingRun() override;

    // The module entered config mode through the window, or left it (or may have: a restart).
    void Entered(TDevice* ADev);
    void Left(TDevice* ADev);
    // The window readied the module so: once its "a" went out it may be in config mode.
    void Readied(TDevice* ADev, THandshakeEnd AEnd);

    // Starts leaving the modules; AOnDone runs once every module is told. Answers false when no
    // module needs it: then AOnDone is not run.
    bool Start(std::function<void()> AOnDone);
    bool Running() const { return bool(FOnDone); }

    // The module's set ended as it did.
    void SetEnded(TDevice* ADev, TOneKeySets::TEnd AEnd);
    // An outcome of a management order, as the transport reported it.
    void Outcome(TDevice* ADev, const QString& AsWord, TOrderStatus AStatus);

private:
    void LeaveIfEntered(TDevice* ADev);
    void Told(TDevice* ADev);

    TTrx& FTrx;
    TOneKeySets& FSets;
    TModuleTurns& FTurns;
    TShow FShow;
    int FiBoundMs;
    std::unique_ptr<ITrxTimer> FBound;
    QSet<TDevice*> FEntered;
    QSet<TDevice*> FWaiting;
    std::function<void()> FOnDone;
};
