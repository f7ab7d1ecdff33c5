#pragma once

#include "uOneKeySetRun.h"
#include "uOrder.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QTimer;
class TDevice;
class THandshakeDialogue;
class TTrx;

// The panel's work on network modules. A module whose UDP port is its serial line behind a network
// adapter takes AT text only after the "+++" / "a" handshake; one whose port takes AT text directly
// needs none. Each module is readied by the transport's one rule for it (THandshakeDialogue), then
// the caller's orders go out.
// A one-key set is followed to its end per module, and told in one line that names the module.
class TNetworkPanelRun : public QObject
{
    Q_OBJECT
public:
    // A log line, and whether it tells a success.
    using TShow = std::function<void(const QString& AsText, bool AbOk)>;
    // AbReady: the module is in config mode or takes AT text directly; false when it stayed silent.
    using TThen = std::function<void(bool AbReady)>;

    TNetworkPanelRun(TTrx& ATrx, TShow AShow, QObject* AParent = nullptr);
    ~TNetworkPanelRun() override;

    // The module's name and MAC, as its log lines show them.
    static QString ModuleCaption(const TDevice& ADev);

    // Readies the module for AT text, then runs AThen, unless the module left the device list
    // meanwhile. A silent module gets its orders too, so that their time-outs say it is silent.
    void Prepare(TDevice* ADev, TThen AThen);
    bool Preparing(const TDevice* ADev) const;
    // Text the module sent; the handshake listens to it.
    void TextArrived(TDevice* ADev, const QString& AsText);

    // Follows a one-key set of AWords (in queue order; the restart follows them) on the module.
    void BeginSet(TDevice* ADev, const QStringList& AWords);
    // An outcome of a set word or of the restart, as the transport reported it.
    void SetOutcome(TDevice* ADev, const QString& AsWord, TOrderStatus AStatus);

private:
    struct TModule
    {
        THandshakeDialogue* Handshake = nullptr;
        TThen Then;
        TOneKeySetRun SetRun;
        int iWordsLeft = -1; // set words not yet written; -1 while no set runs
        QTimer* RestartWatch = nullptr;
    };
    TModule& Module(TDevice* ADev);
    bool Holds(const TDevice* ADev) const;
    void Ready(TDevice* ADev, bool AbReady);
    void EndSet(TDevice* ADev, const QString& AsText, bool AbOk);
    void WatchSet(TDevice* ADev);

    TTrx& FTrx;
    TShow FShow;
    QHash<const TDevice*, TModule> FModules;
};
