#pragma once

#include "AtResponder.h"
#include "LinePacer.h"
#include "ModuleState.h"
#include "PtyLine.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class QSocketNotifier;

// One module on a pseudo-terminal: the client opens the slave side as its serial port. The line stays
// up between the client's sessions; only --unplug-after-ms ends it.
class TPtyModule : public QObject
{
    Q_OBJECT
public:
    struct TConfig
    {
        QString linkPath;  // a symbolic link to the slave made here and removed again; empty: none
        QString statePath; // empty: values live in memory only
        int baud = 115200;
        TModuleIdentity identity;
        TMisbehaviour misbehaviour;
    };

    explicit TPtyModule(const TConfig& AConfig, QObject* AParent = nullptr);
    ~TPtyModule() override;

    // Opens the pseudo-terminal and starts the timed misbehaviour; false with *AError set on failure.
    bool Start(QString* AError);
    QString SlavePath() const { return FLine.SlavePath(); }

signals:
    // The line was pulled (--unplug-after-ms); the module is gone.
    void Unplugged();

private:
    void ReadMaster();
    void Send(const QList<TReplyPiece>& APieces);
    void WriteDue();
    void ScheduleWrite();
    void SendGarbage();
    void Unplug();
    void CloseLine();
    qint64 NowUs() const { return FClock.nsecsElapsed() / 1000; }

    TConfig FConfig;
    TModuleState FState;
    TAtResponder FResponder;
    TLinePacer FPacer;
    QElapsedTimer FClock;
    qint64 FDeafUntilUs = 0;
    QTimer FWriteTimer;
    QTimer FGarbageTimer;
    qint64 FGarbageSent = 0;
    TPtyLine FLine;
    QSocketNotifier* FReadNotifier = nullptr;
};
