#pragma once

#include "uRichEditCtrl.h"
#include "uSocketBinding.h"
#include "uTransportRes.h"
#include "uUdpBindingSet.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

// The UDP endpoint towards the modules: one socket binding per local IPv4 address, all on one port
// (a binding set), sending through one binding or all of them, the search broadcast, a log line for
// every datagram in and out, and the name of the program that holds the port when it is taken. Runs
// on the thread that owns it; datagrams are read by its event loop.
class TUdpSvr : public QObject
{
    Q_OBJECT
public:
    // Each received datagram, with the binding it arrived on and its sender.
    using TReadEvent = std::function<void(const QByteArray& AData, const TrSocketBinding& ABinding)>;

    explicit TUdpSvr(QObject* AParent = nullptr);
    ~TUdpSvr() override;

    TRichEditCtrl* LogCtrl() const { return FLogCtrl; }
    // Replaces the log controller with one on ARichEdit, which owns it.
    TRichEditCtrl* CreatLogCtrl(TLogSink* ARichEdit);

    // Rebuilds the bindings over the local IPv4 addresses on AiPort; keeps them when nothing changed.
    // False when the port is taken or a binding cannot be opened; the server is then inactive.
    bool F5Bindings(quint16 AiPort);
    // Sends through binding AiBindIndex, or through every binding when no binding has that index.
    // A destination that is no IPv4 address is warned about and nothing is sent.
    void SendBufTo(const QString& AsIP, quint16 AiPort, const QByteArray& ABuf, int AiBindIndex);
    void SendStrTo(const QString& AsIP, quint16 AiPort, const QString& AsStr, int AiBindIndex);
    // Rebuilds the bindings and broadcasts AsKey from every local address.
    void SearchDev(const QString& AsKey, quint16 AiPort);

    bool Active() const { return FBindings->Active(); }
    // Why the last rebuild or opening of the bindings failed (the port's holder, a bind error).
    QString LastFailure() const { return FsFailure; }
    // Opens or closes every binding; opening with none opens one on any address and a free port.
    // Answers whether the server is now in the state asked for.
    bool SetActive(bool AbActive);

    int BindingCount() const { return FBindings->BindingCount(); }
    // Local address, port and index of a binding; the port is the bound one while active.
    TrSocketBinding Binding(int AIndex) const;
    // The binding on local address AsIP, or -1.
    int IndexOfAddress(const QString& AsIP) const;

    void SetOnRead(TReadEvent AOnRead) { FOnRead = std::move(AOnRead); }

private:
    bool Activate();
    void Deliver(const QByteArray& AData, const TrSocketBinding& ABinding);
    void SendThrough(int AIndex, const QHostAddress& ADestination, quint16 AiPort, const QByteArray& ABuf);
    void LogData(const QByteArray& ABuf, TeLineType AType, const QString& AsWho);

    QPointer<TRichEditCtrl> FLogCtrl;
    TUdpBindingSet* FBindings;
    QString FsFailure;
    TReadEvent FOnRead;
};
