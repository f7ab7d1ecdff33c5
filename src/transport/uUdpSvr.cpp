#include "uUdpSvr.h"

#include "uAsciiText.h"
#include "uPublic.h"
#include "uSwitches.h"
#include "uTransportRes.h"
#include "uUdpPorts.h"

#include <QHostAddress>

namespace {

// Every module answers a search at the same moment; the system's default buffer holds only a few
// hundred answers.
constexpr int SearchBurstBufferBytes = 4 * 1024 * 1024;

// The local side stands first in both directions; only the arrow tells a received line from a sent
// one.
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
    , FBindings(new TUdpBindingSet(0, true, this))
{
    // Broadcast sending needs nothing more: Qt sets SO_BROADCAST on every UDP socket it creates.
    setObjectName(QStringLiteral("UdpSvr"));
    // Has to be set before the set is opened, because the size is applied to each socket as it is
    // bound.
    FBindings->SetReceiveBufferBytes(SearchBurstBufferBytes);
    FBindings->SetOnRead(
        [this](const QByteArray& AData, const TrSocketBinding& ABinding) { Deliver(AData, ABinding); });
    FBindings->SetOnError([this](const QString& AsError) {
        if (FLogCtrl)
            FLogCtrl->AddWarn(AsError, objectName());
    });
}

TUdpSvr::~TUdpSvr() = default;

TRichEditCtrl* TUdpSvr::CreatLogCtrl(TLogSink* ARichEdit)
{
    // Deleting a null pointer does nothing, so the first call needs no check. FLogCtrl empties
    // itself when the controller is destroyed elsewhere, which is why its users test it each time.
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
    if (Active() && FBindings->Holds(ips, AiPort))
        return true;
    if (ips.isEmpty())
        return true;

    FBindings->SetAddresses({}, AiPort);
    FsFailure.clear();
    if (FLogCtrl) {
        QString list;
        for (const QString& ip : ips)
            list += ip + QStringLiteral("\r\n");
        FLogCtrl->AddHint(QStringLiteral("%1\r\n%2\r\n").arg(GetResString(resLocalIpHead), list));
    }
    // Asked with or without a log: a port shared with another program would hear its replies too.
    const qint64 owner = IsPortUsedByProcess(AiPort);
    if (owner > 0) {
        const QString path = GetProcessPath(owner);
        FsFailure = QStringLiteral("UDP port %1 is held by process %2 (%3)").arg(AiPort).arg(owner).arg(path);
        if (FLogCtrl)
            FLogCtrl->AddWarn(QStringLiteral("%1\r\n%2 %3\r\n%4 %5\r\n%6 %7")
                                  .arg(GetResString(resPortBeOccupied), GetResString(resUdpPortLabel),
                                       QString::number(AiPort), GetResString(resProcessIdLabel),
                                       QString::number(owner), GetResString(resProcessPathLabel), path));
        return false;
    }
    FBindings->SetAddresses(ips, AiPort);
    return Activate();
}

bool TUdpSvr::SetActive(bool AbActive)
{
    if (AbActive == Active())
        return true;
    if (!AbActive) {
        FBindings->Deactivate();
        return true;
    }
    // Port 0 lets the system pick a free port for this single wildcard binding.
    if (FBindings->BindingCount() == 0)
        FBindings->SetAddresses({QHostAddress(QHostAddress::AnyIPv4).toString()}, 0);
    return Activate();
}

bool TUdpSvr::Activate()
{
    // The reason is written only on a failure and SetActive does not clear an older one, so
    // LastFailure is meaningful after a false answer.
    if (FBindings->Activate(&FsFailure))
        return true;
    if (FLogCtrl)
        FLogCtrl->AddWarn(FsFailure, objectName());
    return false;
}

TrSocketBinding TUdpSvr::Binding(int AIndex) const
{
    return FBindings->Binding(AIndex);
}

int TUdpSvr::IndexOfAddress(const QString& AsIP) const
{
    return FBindings->IndexOfAddress(AsIP);
}

void TUdpSvr::Deliver(const QByteArray& AData, const TrSocketBinding& ABinding)
{
    if (FLogCtrl) {
        // The "ERR" prefix only selects the kind of log line; the handler below gets the data
        // unchanged either way.
        const bool isError = AData.startsWith("ERR");
        LogData(AData, isError ? ltRxErr : ltRxOk,
                WhoText(ABinding.IP, ABinding.Port, "<-", ABinding.PeerIP, ABinding.PeerPort));
    }
    if (FOnRead)
        FOnRead(AData, ABinding);
}

void TUdpSvr::SendBufTo(const QString& AsIP, quint16 AiPort, const QByteArray& ABuf, int AiBindIndex)
{
    // A text that is no address would otherwise go to 0.0.0.0, this very host.
    const QHostAddress destination(AsIP);
    if (destination.protocol() != QAbstractSocket::IPv4Protocol) {
        if (FLogCtrl)
            FLogCtrl->AddWarn(GetResString(resNotIpv4).arg(AsIP), objectName());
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
    // A binding that is not open, or a failed send (reported by the socket's error), is not logged
    // as sent.
    if (!FBindings->SendTo(AIndex, ADestination, AiPort, ABuf))
        return;
    if (FLogCtrl) {
        const TrSocketBinding local = Binding(AIndex);
        LogData(ABuf, ltTx, WhoText(local.IP, local.Port, "->", ADestination.toString(), AiPort));
    }
}

void TUdpSvr::SearchDev(const QString& AsKey, quint16 AiPort)
{
    // The result is not needed: after a failed rebuild no binding is open, so the broadcast below
    // sends nothing.
    F5Bindings(AiPort);
    SendStrTo(QHostAddress(QHostAddress::Broadcast).toString(), AiPort, AsKey, -1);
}

void TUdpSvr::LogData(const QByteArray& ABuf, TeLineType AType, const QString& AsWho)
{
    // Callers check FLogCtrl first; it is used here without a test. In debug mode the same bytes
    // follow as a second line in hex.
    FLogCtrl->AddLine(AsciiToStr(ABuf), AType, AsWho, haAsc, QString());
    if (gbDebug)
        FLogCtrl->AddLine(BytesToHex(ABuf, QStringLiteral(" ")), AType, AsWho, haHex, QString());
}
