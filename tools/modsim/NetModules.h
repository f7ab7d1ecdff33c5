#pragma once

#include "AtResponder.h"
#include "Misbehaviour.h"
#include "ModuleState.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <vector>

// What a network module tells about itself in its search reply.
struct TNetIdentity
{
    QString ip;
    QString mac;
    QString name;
    QString version;
};

// Module number AiIndex (from 0): MAC 02AABB000001 upwards (a locally administered address).
QString NetModuleMac(int AiIndex);
// "IP,MAC,name,version", or the variant a misbehaviour switch asks for.
QByteArray SearchReplyText(const TNetIdentity& AIdentity, const TMisbehaviour& AMisbehaviour);

// One datagram a module sends back.
struct TOutDatagram
{
    int module = -1; // index of the sending module; its address is the source
    int pauseMs = 0; // counted from the arrival of the datagram that caused it
    QByteArray bytes;
};

// Network modules on one UDP port, without any I/O: a received datagram, where it was addressed and
// the subnets of the interface it came in on, in; the datagrams to send back, out.
//
// A datagram sent to a module's own address reaches that module. A broadcast (to 255.255.255.255 or
// to the broadcast address of a subnet of the arrival interface) reaches every module whose address
// lies in a subnet of the arrival interface, or every module when the interface is unknown. Other
// destinations reach nobody. A datagram whose text equals the search
// word gets the search reply; any other text is AT text for that module's responder.
class TNetModules
{
public:
    struct TModule
    {
        QHostAddress address;
        TNetIdentity identity;
        TModuleState state;
        std::unique_ptr<TAtResponder> responder;
    };
    using TSubnets = QList<QPair<QHostAddress, int>>;

    // AModuleVersions: the version of single modules, by number, where it is not AsVersion.
    TNetModules(const QStringList& AAddresses, const QString& AsSearchWord, const QString& AsBaseName,
                const QString& AsVersion, const TMisbehaviour& AMisbehaviour,
                const QHash<int, QString>& AModuleVersions = {});

    int Count() const { return int(FModules.size()); }
    TModule& Module(int AiIndex) { return *FModules[size_t(AiIndex)]; }
    // Replaces a module's parameters (read from its state file) before any traffic.
    void SetState(int AiIndex, const TModuleState& AState) { Module(AiIndex).state = AState; }

    // The modules a datagram to ADestination, arriving on an interface with ASubnets, reaches.
    QList<int> Recipients(const QHostAddress& ADestination, const TSubnets& ASubnets) const;
    // The replies; *AChanged receives the modules whose applied values changed.
    QList<TOutDatagram> Receive(const QByteArray& AData, const QHostAddress& ADestination,
                                const TSubnets& ASubnets, QList<int>* AChanged = nullptr);

private:
    QString FsSearchWord;
    TMisbehaviour FMisbehaviour;
    std::vector<std::unique_ptr<TModule>> FModules;
};
