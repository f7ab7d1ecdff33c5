#pragma once

#include "uHandshakeDialogue.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

class TDevice;
class TTrx;

// Readies network modules for the panel's work. A module whose UDP port is its serial line behind a
// network adapter takes AT text only after the "+++" / "a" handshake; one whose port takes AT text
// directly needs none. Each module is readied by the transport's one rule for it
// (THandshakeDialogue), then the caller's orders go out.
class TNetworkPanelRun : public QObject
{
    Q_OBJECT
public:
    // How readying ended; TakesAtText tells whether the module takes AT text now.
    using TThen = std::function<void(THandshakeEnd AEnd)>;

    explicit TNetworkPanelRun(TTrx& ATrx, QObject* AParent = nullptr);
    ~TNetworkPanelRun() override;

    // The module's name and MAC, as its log lines show them.
    static QString ModuleCaption(const TDevice& ADev);

    // Readies the module for AT text, then runs AThen, unless the module left the device list
    // meanwhile. A silent module gets its orders too, so that their time-outs say it is silent.
    // The caller readies a module only while nothing else talks to it.
    void Prepare(TDevice* ADev, TThen AThen);
    // Text the module sent; the handshake listens to it. True when the text was the handshake's: it
    // ended the running one, or finished a "+OK" that came after its handshake had ended without
    // one. Such text answers nothing sent since.
    bool TextArrived(TDevice* ADev, const QString& AsText);

private:
    struct TModule
    {
        THandshakeDialogue* Handshake = nullptr;
        TThen Then;
    };
    void Ready(TDevice* ADev, THandshakeEnd AEnd);

    TTrx& FTrx;
    QHash<const TDevice*, TModule> FModules;
};
