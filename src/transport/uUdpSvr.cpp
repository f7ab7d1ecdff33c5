#include "uUdpSvr.h"

#include "uAsciiText.h"
#include "uBroadcastBinding.h"
#include "uPublic.h"
#include "uSwitches.h"
#include "uUdpPorts.h"
#include "uUdpSocketDisposal.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>

namespace {

// Every module answers a search at the same moment; the system's default buffer holds only a few
// hundred answers.
constexpr int SearchBurstBufferBytes = 4 * 1024 * 1024;

// Datagrams handled per read notification, so that a flood cannot starve timers and the window.
constexpr int MaxDatagramsPerRead = 64;

QString WhoText(const QString& AsLocalIP, quint16 AiLocalPort, const char* AArrow, const QString& AsPeerIP,
                quint16 AiPeerPort)
{
    return QStringLiteral("%1:%2 %3 %4:%5")
        .arg(AsLocalIP, QString::number(AiLocalPort), QLatin1String(AArrow), AsPeerIP,
             QString::number(AiPeerPort));
}

} // namespace

TUdpSvr::TUdpSvr(QObject* AParent)
    : QObject(AParent)
{
    // Broadcast sending needs nothing more: Qt sets SO_BROADCAST on every UDP socket it creates.
    setObjectName(QStringLiteral("UdpSvr"));
}

TUdpSvr::~TUdpSvr()
{
    Close();
}

TRichEditCtrl* TUdpSvr::CreatLogCtrl(TLogSink* ARichEdit)
{
    delete FLogCtrl.data();
    FLogCtrl = new TRichEditCtrl(ARichEdit, QString());
    FLogCtrl->SetHeadFilter(DefaultHeadFilter);
    FLogCtrl->SetMsgFontSize(12);
    return FLogCtrl;
}

bool TUdpSvr::F5Bindings(quint16 AiPort)
{
    QStringList ips;
    GetLocalIPs(ips);
    if (FbActive && SameBindings(ips, AiPort))
        return true;
    if (ips.isEmpty())
        return true;

    Close();
    FBindings.clear();
    if (FLogCtrl) {
        QString list;
        for (const QString& ip : ips)
            list += ip + QStringLiteral("\r\n");
        FLogCtrl->AddHint(QStringLiteral("Local IP:\r\n%1\r\n").arg(list));
        const qint64 owner = IsPortUsedByProcess(AiPort);
        if (owner > 0) {
            FLogCtrl->AddWarn(QStringLiteral("%1\r\nPort: %2\r\nProcess ID: %3\r\nPath: %4")
                                  .arg(GetResString(resPortBeOccupied), QString::number(AiPort),
                                       QString::number(owner), GetProcessPath(owner)));
            return false;
        }
    }
    for (const QString& ip : ips)
        FBindings.push_back(TBinding{ip, AiPort, nullptr, 0, QHostAddress()});
    return Open();
}

bool TUdpSvr::SameBindings(const QStringList& AIPs, quint16 AiPort) const
{
    if (FBindings.size() != size_t(AIPs.size()))
        return false;
    for (size_t i = 0; i < FBindings.size(); ++i)
        if (FBindings[i].IP != AIPs[qsizetype(i)] || FBindings[i].Port != AiPort)
            return false;
    return true;
}

bool TUdpSvr::SetActive(bool AbActive)
{
    if (AbActive == FbActive)
        return true;
    if (!AbActive) {
        Close();
        return true;
    }
    return Open();
}

bool TUdpSvr::Open()
{
    if (FBindings.empty())
        FBindings.push_back(TBinding{QHostAddress(QHostAddress::AnyIPv4).toString(), 0, nullptr, 0, {}});
    for (TBinding& binding : FBindings) {
        QUdpSocket* socket = OpenSocket(QHostAddress(binding.IP), binding.Port);
        if (!socket) {
            Close();
            return false;
        }
        binding.Socket = socket;
        connect(socket, &QUdpSocket::readyRead, this, [this, socket] { ReadBinding(socket); });
    }
    // Where each address lives, so that a broadcast can be told which binding it arrived on.
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces())
        for (const QNetworkAddressEntry& entry : iface.addressEntries())
            for (TBinding& binding : FBindings)
                if (entry.ip() == QHostAddress(binding.IP)) {
                    binding.InterfaceIndex = iface.index();
                    binding.Broadcast = entry.broadcast();
                }
    const TBinding& first = FBindings.front();
    if (BroadcastNeedsWildcardListener() && first.Port != 0 &&
        QHostAddress(first.IP) != QHostAddress::AnyIPv4)
        OpenBroadcastListener(first.Port);
    FbActive = true;
    return true;
}

void TUdpSvr::Close()
{
    for (TBinding& binding : FBindings)
        DisposeUdpSocket(binding.Socket);
    DisposeUdpSocket(FBroadcastListener);
    FbActive = false;
}

QUdpSocket* TUdpSvr::OpenSocket(const QHostAddress& AAddress, quint16 AiPort)
{
    auto* socket = new QUdpSocket(this);
    // The wildcard listener shares the port with the address bindings.
    const auto mode =
        BroadcastNeedsWildcardListener() ? QUdpSocket::ShareAddress : QUdpSocket::DefaultForPlatform;
    if (!socket->bind(AAddress, AiPort, mode)) {
        if (FLogCtrl)
            FLogCtrl->AddWarn(QStringLiteral("%1:%2 %3")
                                  .arg(AAddress.toString(), QString::number(AiPort), socket->errorString()),
                              objectName());
        delete socket;
        return nullptr;
    }
    EnlargeReceiveBuffer(socket->socketDescriptor(), SearchBurstBufferBytes);
    connect(socket, &QUdpSocket::errorOccurred, this, [this, socket] { LogListenerError(socket); });
    return socket;
}

void TUdpSvr::OpenBroadcastListener(quint16 AiPort)
{
    FBroadcastListener = OpenSocket(QHostAddress::AnyIPv4, AiPort);
    if (FBroadcastListener)
        connect(FBroadcastListener, &QUdpSocket::readyRead, this, &TUdpSvr::ReadBroadcasts);
}

TrSocketBinding TUdpSvr::Binding(int AIndex) const
{
    const TBinding& binding = FBindings.at(size_t(AIndex));
    TrSocketBinding result;
    result.IP = binding.IP;
    result.Port = binding.Socket ? binding.Socket->localPort() : binding.Port;
    result.BindIndex = AIndex;
    return result;
}

int TUdpSvr::IndexOfAddress(const QString& AsIP) const
{
    for (size_t i = 0; i < FBindings.size(); ++i)
        if (FBindings[i].IP == AsIP)
            return int(i);
    return -1;
}

int TUdpSvr::IndexOfSocket(const QUdpSocket* ASocket) const
{
    for (size_t i = 0; i < FBindings.size(); ++i)
        if (FBindings[i].Socket == ASocket)
            return int(i);
    return -1;
}

void TUdpSvr::ReadBinding(QUdpSocket* ASocket)
{
    // The read event may close or rebuild the bindings, so the socket and its index are looked up
    // again for every datagram.
    const QPointer<QUdpSocket> socket(ASocket);
    for (int n = 0; n < MaxDatagramsPerRead && socket && socket->hasPendingDatagrams(); ++n) {
        const QNetworkDatagram datagram = socket->receiveDatagram(ReceiveBufferSize);
        const int index = IndexOfSocket(socket);
        if (index < 0)
            return;
        if (datagram.isValid())
            Deliver(index, datagram);
    }
}

void TUdpSvr::ReadBroadcasts()
{
    const QPointer<QUdpSocket> socket(FBroadcastListener);
    for (int n = 0; n < MaxDatagramsPerRead && socket && socket->hasPendingDatagrams(); ++n) {
        const QNetworkDatagram datagram = socket->receiveDatagram(ReceiveBufferSize);
        if (socket != FBroadcastListener || !datagram.isValid() || IsOwnDatagram(datagram))
            continue;
        const int index = BindingOfBroadcast(datagram, FBindings);
        if (index >= 0)
            Deliver(index, datagram);
    }
}

bool TUdpSvr::IsOwnDatagram(const QNetworkDatagram& ADatagram) const
{
    // Our own search comes back to us as a broadcast.
    const QString sender = ADatagram.senderAddress().toString();
    for (const TBinding& binding : FBindings)
        if (binding.IP == sender && binding.Port == ADatagram.senderPort())
            return true;
    return false;
}

void TUdpSvr::Deliver(int AIndex, const QNetworkDatagram& ADatagram)
{
    TrSocketBinding binding = Binding(AIndex);
    binding.PeerIP = ADatagram.senderAddress().toString();
    binding.PeerPort = quint16(ADatagram.senderPort());
    const QByteArray data = ADatagram.data();
    if (FLogCtrl) {
        const bool isError = data.startsWith("ERR");
        LogData(data, isError ? ltRxErr : ltRxOk,
                WhoText(binding.IP, binding.Port, "<-", binding.PeerIP, binding.PeerPort));
    }
    if (FOnRead)
        FOnRead(data, binding);
}

void TUdpSvr::SendBufTo(const QString& AsIP, quint16 AiPort, const QByteArray& ABuf, int AiBindIndex)
{
    // A text that is no address would otherwise go to 0.0.0.0, this very host.
    const QHostAddress destination(AsIP);
    if (destination.protocol() != QAbstractSocket::IPv4Protocol) {
        if (FLogCtrl)
            FLogCtrl->AddWarn(QStringLiteral("Not an IPv4 address: \"%1\"").arg(AsIP), objectName());
        return;
    }
    if (AiBindIndex >= 0 && AiBindIndex < BindingCount()) {
        SendThrough(AiBindIndex, destination, AiPort, ABuf);
        return;
    }
    for (int i = 0; i < BindingCount(); ++i)
        SendThrough(i, destination, AiPort, ABuf);
}

void TUdpSvr::SendStrTo(const QString& AsIP, quint16 AiPort, const QString& AsStr, int AiBindIndex)
{
    SendBufTo(AsIP, AiPort, StrToAscii(AsStr), AiBindIndex);
}

void TUdpSvr::SendThrough(int AIndex, const QHostAddress& ADestination, quint16 AiPort,
                          const QByteArray& ABuf)
{
    QUdpSocket* socket = FBindings[size_t(AIndex)].Socket;
    if (!socket || !DisableUdpConnReset(socket->socketDescriptor()))
        return;
    // A failed send is reported by the socket's error handler and is not logged as sent.
    if (socket->writeDatagram(ABuf, ADestination, AiPort) < 0)
        return;
    if (FLogCtrl) {
        const TrSocketBinding local = Binding(AIndex);
        LogData(ABuf, ltTx, WhoText(local.IP, local.Port, "->", ADestination.toString(), AiPort));
    }
}

void TUdpSvr::SearchDev(const QString& AsKey, quint16 AiPort)
{
    F5Bindings(AiPort);
    SendStrTo(QHostAddress(QHostAddress::Broadcast).toString(), AiPort, AsKey, -1);
}

void TUdpSvr::LogData(const QByteArray& ABuf, TeLineType AType, const QString& AsWho)
{
    FLogCtrl->AddLine(AsciiToStr(ABuf), AType, AsWho, haAsc, QString());
    if (gbDebug)
        FLogCtrl->AddLine(BytesToHex(ABuf, QStringLiteral(" ")), AType, AsWho, haHex, QString());
}

void TUdpSvr::LogListenerError(QUdpSocket* ASocket)
{
    if (FLogCtrl)
        FLogCtrl->AddWarn(ASocket->errorString(), objectName());
}
