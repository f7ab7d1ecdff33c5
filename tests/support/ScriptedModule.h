#pragma once

#include "VirtualClock.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <random>

// A LoRa module on a virtual clock that misbehaves by a seed: it takes up to 10 s over an order,
// cuts its answers at any byte into pieces that come apart, sends an answer that names its word
// twice, loses orders and answers, falls silent for good, and is deaf while it restarts. It handles
// one line at a time, so its answers leave in the order it heard the orders. It keeps the facts a
// test holds the transport's outcomes against.
//
// Made with a config mode, it starts in transparent mode as a real one does: it takes AT text only
// after the "+++" / "a" handshake ("a", then "+OK"), leaves config mode on AT+ENTM or AT+Z, and
// sends what it hears outside config mode over the air, unanswered. Without one it always takes AT
// text.
class ScriptedModule
{
public:
    using TDeliver = std::function<void(const QString& AsPiece)>;

    struct Faults
    {
        int minDelayMs = 0;
        int maxDelayMs = 0;
        int dropOrderPercent = 0;
        int dropAnswerPercent = 0;
        int duplicatePercent = 0; // of answers that name their word
        int splitPercent = 0;
        int maxPieceGapMs = 0;
        int echoPercent = 0;
        int bootMs = 0;               // deaf this long after the answer to AT+Z
        qint64 silentFromMs = -1;     // hears nothing from then on; -1: never
        int refuseRestartPercent = 0; // of restarts answered ERR and not done
    };

    // What the module did with one line it heard.
    struct Handled
    {
        qint64 atMs;
        QString line; // as sent, without its line end
        bool applied; // a set it took, or the restart
        QString answer;
        bool answerDelivered = false;
    };

    enum class TMode
    {
        AlwaysAt,
        WithConfigMode
    };

    ScriptedModule(VirtualClock& AClock, quint64 ASeed, TDeliver ADeliver, TMode AMode = TMode::AlwaysAt);

    // A random profile of faults, from fast and clean to slow and lossy.
    static Faults RandomFaults(std::mt19937_64& ARandom);
    void SetFaults(const Faults& AFaults) { faults = AFaults; }
    const Faults& CurrentFaults() const { return faults; }

    // A transmission reaches the module's wire.
    void Hear(const QString& AsText);

    QString Value(const QString& AsWord) const { return values.value(AsWord); }
    // A value the module holds (and answers a query for) from the start.
    void SetValue(const QString& AsWord, const QString& AsValue) { values[AsWord] = AsValue; }
    // The first values of a module that answers every word a real one does.
    static const QHash<QString, QString>& EveryWordValues();
    void HoldEveryWord() { values = EveryWordValues(); }
    const QList<Handled>& History() const { return history; }
    int Restarts() const { return restarts; }
    bool InConfigMode() const { return mode == TMode::AlwaysAt || config; }
    // The first order that changes state (AT+Z, AT+RELD, AT+ENTM, the handshake's "a") heard twice
    // where once was asked for: "a" again without a "+++" between, the others again without config
    // mode entered between. Empty while there is none.
    QString RepeatedOrder() const { return repeated; }
    // Whether a value is one the module takes for the word.
    static bool Accepts(const QString& AsWord, const QString& AsValue);

private:
    void Handle(const QString& AsLine);
    QString Execute(const QString& AsLine, bool& AApplied);
    QString ExecuteInTransparentMode(const QString& AsLine, bool& AApplied);
    void NoteStateOrder(const QString& AsLine);
    void Send(int AiHandled, const QString& AsAnswer, bool AbNamed);
    int Percent() { return int(random() % 100); }
    qint64 Between(qint64 AFrom, qint64 ATo) { return AFrom + qint64(random() % quint64(ATo - AFrom + 1)); }

    VirtualClock& clock;
    std::mt19937_64 random;
    TDeliver deliver;
    Faults faults;
    QHash<QString, QString> values;
    QList<Handled> history;
    QString heard;
    // When the line the module works on is done, and when its last piece of answer leaves.
    qint64 busyUntil = 0;
    qint64 wireFreeAt = 0;
    qint64 deafUntil = 0;
    int restarts = 0;
    TMode mode;
    bool config = false;
    bool escaped = false; // answered "+++" with "a": the next "a" takes it into config mode
    QStringList stateOrdersSinceChange;
    QString repeated;
};
