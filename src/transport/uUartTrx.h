#pragma once

#include "uCommCtrl.h"
#include "uTRX.h"

#include <QString>
#include <memory>

// The transport for one module on a serial port. The line reaches one module, so the device list
// always holds exactly one device, selected, and nothing is searched.
class TUartTrx : public TTrx
{
    Q_OBJECT
public:
    // The signals config-mode entry waits for: a received chunk that is exactly "a", or "+OK".
    static const QString SignalGotA;
    static const QString SignalGotOk;
    // How long what follows a send waits after the port accepted the text, unless set otherwise.
    static constexpr int PostSendWaitMs = 200;

    explicit TUartTrx(QObject* AOwner = nullptr, quint32 AiTmrIntervalMs = DefaultTmrIntervalMs,
                      int AiReSendNum = DefaultReSendNum);
    ~TUartTrx() override;

    TCommCtrl& Comm() { return *FComm; }
    // A caller that waits for every answer itself needs no pause after a send: 0 sends at once.
    void SetPostSendWaitMs(int AiMs) { FiPostSendWaitMs = AiMs; }

    // The one device; recreated, selected, should the list ever be empty.
    TDevice* GetCurrentDev() override;
    void SetCurrentDev(TDevice* ADev) override {}
    QString GetDevsHint() override;
    // Takes a TrOpenCom; network settings are ignored.
    void SetTrxParam(const TTrxParam& AParam) override;
    bool GetIsActive() override;
    bool SetIsActive(bool AbActive) override;
    void Search() override {}
    TRichEditCtrl* CreatLogCtrl(TLogSink* ARichEdit) override;
    void RegisterOnNewDev(TNewDevEvent ANewDev) override {}
    void RegisterOnCanStatus(TRcvCanStatusEvent ARcvCanStatus) override {}

signals:
    void NamedSignal(const QString& AsName);

protected:
    void DoSendText(TDevice* ADev, const QString& AsStr) override;
    void NoteDialogue(TDevice* ADev, const QString& AsNote) override;

private:
    void ApplyOpenCom(const TrOpenCom& AParam);
    void RcvData(const QByteArray& AData);

    std::unique_ptr<TCommCtrl> FComm;
    int FiPostSendWaitMs = PostSendWaitMs;
};
