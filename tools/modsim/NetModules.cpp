/*
 * Builds the simulated network modules and turns a received datagram into a list of replies. The
 * constructor gives each module its own identity, state and responder, with the index deciding the
 * MAC, the name's number and the switches meant for single modules. Receive asks Recipients who
 * hears the datagram; a search is then answered from the identity through SearchReplyText, other
 * text by the module's responder. Nothing is sent or delayed here: replies carry their pause, and
 * changed modules are reported by index.
 */
#include "NetModules.h"

QString NetModuleMac(int AiIndex)
{
    // The number is six hex digits, so index 9 gives 02AABB00000A; toUpper is there for the digits
    // a to f.
    return QStringLiteral("02AABB%1").arg(AiIndex + 1, 6, 16, QLatin1Char('0')).toUpper();
}

QByteArray SearchReplyText(const TNetIdentity& AIdentity, const TMisbehaviour& AMisbehaviour)
{
    QString ip = AIdentity.ip;
    if (AMisbehaviour.badIp) {
        // The last part pushed past 255, so every module still gives its own text.
        const int dot = ip.lastIndexOf(QLatin1Char('.'));
        ip = ip.left(dot + 1) + QString::number(ip.mid(dot + 1).toInt() + 256);
    }
    QString name = AIdentity.name;
    if (AMisbehaviour.nameWithSpace || AMisbehaviour.quotedName) {
        // Only the last dash turns into a space, the one before the number: "X-Y-001" becomes "X-Y
        // 001".
        const int dash = name.lastIndexOf(QLatin1Char('-'));
        if (dash > 0)
            name[dash] = QLatin1Char(' ');
        else
            name += QStringLiteral(" 1");
    }
    if (AMisbehaviour.quotedName)
        name = QLatin1Char('"') + name + QLatin1Char('"');
    const QStringList fields = AMisbehaviour.swapNameMac
                                   ? QStringList{ip, name, AIdentity.mac, AIdentity.version}
                                   : QStringList{ip, AIdentity.mac, name, AIdentity.version};
    return fields.join(QLatin1Char(',')).toLatin1();
}

TNetModules::TNetModules(const QStringList& AAddresses, const QString& AsSearchWord,
                         const QString& AsBaseName, const QString& AsVersion,
                         const TMisbehaviour& AMisbehaviour, const QHash<int, QString>& AModuleVersions)
    : FsSearchWord(AsSearchWord)
    , FMisbehaviour(AMisbehaviour)
{
    for (int i = 0; i < AAddresses.size(); ++i) {
        auto module = std::make_unique<TModule>();
        module->address = QHostAddress(AAddresses[i]);
        module->identity.ip = AAddresses[i];
        module->identity.mac = NetModuleMac(i);
        module->identity.name = QStringLiteral("%1-%2").arg(AsBaseName).arg(i + 1, 3, 10, QLatin1Char('0'));
        module->identity.version = AModuleVersions.value(i, AsVersion);
        TModuleIdentity atIdentity;
        atIdentity.version = module->identity.version;
        atIdentity.nodeId = module->identity.mac.right(8);
        TMisbehaviour misbehaviour = AMisbehaviour;
        // Added to this module's own copy, so the words refused or unanswered everywhere stay in
        // force and other modules are unaffected.
        misbehaviour.refusedWords += AMisbehaviour.moduleRefusals.value(i);
        misbehaviour.silentWords += AMisbehaviour.moduleSilences.value(i);
        const auto link = AMisbehaviour.handshakeModules.contains(i)
                              ? TAtResponder::TLink::DatagramTransparent
                              : TAtResponder::TLink::Datagram;
        // The responder gets the address of this module's state. Each module is a heap object of
        // its own, so that address holds while FModules grows, and SetState must assign into the
        // same object.
        module->responder = std::make_unique<TAtResponder>(&module->state, atIdentity, misbehaviour, link);
        FModules.push_back(std::move(module));
    }
}

QList<int> TNetModules::Recipients(const QHostAddress& ADestination, const TSubnets& ASubnets) const
{
    for (int i = 0; i < Count(); ++i)
        if (FModules[size_t(i)]->address == ADestination)
            return {i};

    const quint32 destination = ADestination.toIPv4Address();
    bool isBroadcast = ADestination == QHostAddress::Broadcast;
    for (const auto& [address, prefix] : ASubnets) {
        const quint32 hostBits = prefix >= 32 ? 0 : (0xFFFFFFFFu >> prefix);
        isBroadcast = isBroadcast || (prefix < 31 && destination == (address.toIPv4Address() | hostBits));
    }
    if (!isBroadcast)
        return {};

    QList<int> recipients;
    for (int i = 0; i < Count(); ++i) {
        const QHostAddress& address = FModules[size_t(i)]->address;
        bool onInterface = ASubnets.isEmpty();
        for (const auto& subnet : ASubnets)
            onInterface = onInterface || address.isInSubnet(subnet);
        if (onInterface)
            recipients << i;
    }
    return recipients;
}

QList<TOutDatagram> TNetModules::Receive(const QByteArray& AData, const QHostAddress& ADestination,
                                         const TSubnets& ASubnets, QList<int>* AChanged)
{
    QList<TOutDatagram> out;
    // The whole datagram must match: a search word followed by a line end counts as AT text.
    const bool isSearch = AData == FsSearchWord.toLatin1();
    for (const int index : Recipients(ADestination, ASubnets)) {
        TModule& module = Module(index);
        if (isSearch) {
            out.append({index, FMisbehaviour.lateMs, SearchReplyText(module.identity, FMisbehaviour)});
            continue;
        }
        // Tested after the search, so a muted module is still found.
        if (FMisbehaviour.mutedModules.contains(index))
            continue;
        const TResponse response = module.responder->Feed(AData);
        if (response.appliedChanged && AChanged)
            AChanged->append(index);
        // Pieces without a pause between them travel in one datagram; the pauses add up.
        int pauseMs = 0;
        for (const TReplyPiece& piece : response.pieces) {
            pauseMs += piece.pauseMs;
            // Pieces "A" and "B" without pause, then "C" after 50 ms and "D" after 30 more, give
            // "AB" at 0, "C" at 50 and "D" at 80. The index test keeps a module's first piece out
            // of the previous module's datagram.
            if (!out.isEmpty() && out.last().module == index && piece.pauseMs == 0)
                out.last().bytes += piece.bytes;
            else
                out.append({index, pauseMs, piece.bytes});
        }
    }
    return out;
}
