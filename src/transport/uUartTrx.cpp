#include "uUartTrx.h"

#include "uPublic.h"
#include "uRichEditCtrl.h"
#include "uSwitches.h"
#include "uUartTrxRes.h"

const QString TUartTrx::SignalGotA = QStringLiteral("终于等到你:a");
const QString TUartTrx::SignalGotOk = QStringLiteral("终于等到你:+OK");

TUartTrx::TUartTrx(QObject* AOwner, quint32 AiTmrIntervalMs, int AiReSendNum)
    : TTrx(AOwner, AiTmrIntervalMs, AiReSendNum)
    , FComm(std::make_unique<TCommCtrl>())
{
    FComm->SetOnMyRcvData(
        [this](TCommCtrl*, const QByteArray& AData) { GuardEventLoop([&] { RcvData(AData); }); });
    // Called for its side effect: it puts the one device in the list before any chunk arrives.
    GetCurrentDev();
}

// The port goes before the base's devices, so no chunk can reach a half-destroyed transport.
TUartTrx::~TUartTrx()
{
    FComm.reset();
}

TDevice* TUartTrx::GetCurrentDev()
{
    if (Devices().Count() == 0)
        Devices().Add()->SetDbChecked(true);
    return Devices().GetItem(0);
}

QString TUartTrx::GetDevsHint()
{
    return GetResString(resUartEffectDevsHint);
}

void TUartTrx::SetTrxParam(const TTrxParam& AParam)
{
    if (const auto* openCom = std::get_if<TrOpenCom>(&AParam))
        ApplyOpenCom(*openCom);
}

void TUartTrx::ApplyOpenCom(const TrOpenCom& AParam)
{
    FComm->SetComName(AParam.sComName);
    FComm->SetBaudRate(AParam.BaudRate);
    FComm->SetParity(AParam.Parity);
    FComm->SetByteSize(AParam.ByteSize);
    FComm->SetStopBits(AParam.StopBits);
    // XON/XOFF is never switched on: that choice sets the same lines as none.
    switch (AParam.FcType) {
    case ftNone:
    case ftXonXoff:
        FComm->SetOutxCtsFlow(false);
        FComm->SetRtsEnabled(false);
        break;
    case ftRtcCts:
        FComm->SetOutxCtsFlow(true);
        FComm->SetRtsEnabled(true);
        break;
    }
    FComm->SetReadIntervalTimeout(AParam.iReadIntervalTimeout);
}

bool TUartTrx::GetIsActive()
{
    return FComm->OpenStatus();
}

bool TUartTrx::SetIsActive(bool AbActive)
{
    if (AbActive)
        FComm->Open();
    else
        FComm->Close();
    // A failed open shows up here as a port state that differs from the one asked for.
    return FComm->OpenStatus() == AbActive;
}

TRichEditCtrl* TUartTrx::CreatLogCtrl(TLogSink* ARichEdit)
{
    TRichEditCtrl* ctrl = FComm->CreatLogCtrl(ARichEdit);
    if (gbDebug)
        ctrl->SetDataHexAscType(haUnknow);
    return ctrl;
}

void TUartTrx::DoSendText(TDevice* ADev, const QString& AsStr)
{
    // One line, one module: the device does not choose the port. Characters outside 8 bits go
    // out as '?'.
    if (FComm->SendStr(AsStr.toLatin1()))
        PauseAfterSend(FiPostSendWaitMs);
}

void TUartTrx::NoteDialogue(TDevice* ADev, const QString& AsNote)
{
    // Without the debug switch or a log controller the note is dropped.
    if (gbDebug && FComm->LogCtrl())
        FComm->LogCtrl()->AddHint(AsNote);
}

void TUartTrx::RcvData(const QByteArray& AData)
{
    const QString text = BufToStr(AData.constData(), AData.size());
    // Parsing comes first, so a directly connected NamedSignal listener runs after the chunk was
    // parsed.
    PerformParseOrder(GetCurrentDev(), text);
    // The whole chunk has to match: "+OK" arriving as "+O" and "K" raises no signal.
    if (text == QLatin1String("a"))
        emit NamedSignal(SignalGotA);
    else if (text == QLatin1String("+OK"))
        emit NamedSignal(SignalGotOk);
}
