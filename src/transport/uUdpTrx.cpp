#include "uUdpTrx.h"

#include "uAsciiText.h"
#include "uIniSearch.h"
#include "uParseImpl.h"
#include "uSwitches.h"
#include "uTransportRes.h"

TUdpTrx::TUdpTrx(QObject* AOwner, quint32 AiTmrIntervalMs, int AiReSendNum)
    : TTrx(AOwner, AiTmrIntervalMs, AiReSendNum)
    , FUdpSvr(std::make_unique<TUdpSvr>())
    , FiSearchPort(quint16(DefaultSearchPort))
{
    FUdpSvr->SetOnRead([this](const QByteArray& AData, const TrSocketBinding& ABinding) {
        GuardEventLoop([&] { RcvData(AData, ABinding); });
    });
    SetsSearchWord(QString::fromLatin1(DefaultSearchWord).toUpper());
}

TUdpTrx::~TUdpTrx() = default;

void TUdpTrx::SetsSearchWord(const QString& AsSearchWord)
{
    FsSearchWord = AsSearchWord;
    SetParseSearch(std::make_shared<TMultiOrderParse>(AsSearchWord, gbWaitModuleRespond));
}

TDevice* TUdpTrx::GetCurrentDev()
{
    // The list may have been emptied since, and the device freed with it.
    for (int i = 0; i < Devices().Count(); ++i)
        if (Devices().GetItem(i) == FCurrentDev)
            return FCurrentDev;
    return nullptr;
}

QString TUdpTrx::GetDevsHint()
{
    return TDevices::GetDevsRowCaption(Devices());
}

void TUdpTrx::SetTrxParam(const TTrxParam& AParam)
{
    if (const auto* param = std::get_if<TrUdpTrxParam>(&AParam)) {
        SetsSearchWord(param->_sSearchWord);
        SetiSearchPort(param->_iSearchPort);
    }
}

bool TUdpTrx::GetIsActive()
{
    return FUdpSvr->Active();
}

bool TUdpTrx::SetIsActive(bool AbActive)
{
    FUdpSvr->SetActive(AbActive);
    return FUdpSvr->Active() == AbActive;
}

void TUdpTrx::Search()
{
    FUdpSvr->SearchDev(TSearchOrder::EncodeToSend(FsSearchWord), FiSearchPort);
}

TRichEditCtrl* TUdpTrx::CreatLogCtrl(TLogSink* ARichEdit)
{
    return FUdpSvr->CreatLogCtrl(ARichEdit);
}

void TUdpTrx::RegisterOnCanStatus(TRcvCanStatusEvent ARcvCanStatus)
{
    OnRcvCanStatus = std::move(ARcvCanStatus);
}

void TUdpTrx::DoSendText(TDevice* ADev, const QString& AsStr)
{
    TTrx::DoSendText(ADev, AsStr);
    // The bindings are rebuilt by every search that finds another address list, so a device is sent
    // to from the binding that holds its local address now, never from a position that may since
    // belong to another address.
    const int index = FUdpSvr->IndexOfAddress(ADev->BindIP());
    if (index < 0) {
        if (ADev->PingReply() && FUdpSvr->LogCtrl())
            FUdpSvr->LogCtrl()->AddWarn(
                GetResString(resLocalAddressGone).arg(ADev->DsMac(), ADev->DsIp(), ADev->BindIP()),
                FUdpSvr->objectName());
        ADev->SetPingReply(false);
        return;
    }
    ADev->SetPingReply(true);
    FUdpSvr->SendStrTo(ADev->BindPeerIP(), ADev->BindPeerPort(), AsStr, index);
}

void TUdpTrx::NoteDialogue(TDevice* ADev, const QString& AsNote)
{
    if (gbDebug && FUdpSvr->LogCtrl())
        FUdpSvr->LogCtrl()->AddHint(QStringLiteral("%1: %2").arg(ADev->DsMac(), AsNote));
}

void TUdpTrx::RcvData(const QByteArray& AData, const TrSocketBinding& ABinding)
{
    // A module is known by the address and port it answered from; its later datagrams are replies.
    const QString text = AsciiToStr(AData);
    if (TDevice* dev = Devices().GetDevByPeer(ABinding)) {
        PerformParseOrder(dev, text);
        return;
    }
    const int known = Devices().Count();
    PerformParseSearch(text, ABinding);
    if (Devices().Count() == known && OnUnreadAnswer && text != TSearchOrder::EncodeToSend(FsSearchWord))
        OnUnreadAnswer(AData, ABinding);
}
