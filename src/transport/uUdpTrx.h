#pragma once

#include "uTRX.h"
#include "uUdpSvr.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

// The transport for modules on the local network. A search broadcasts the search word from every
// local address; each answer becomes a device that remembers the binding that heard it, and later
// AT text to the device leaves through that binding. A datagram from a known device's address and
// port is an AT reply; anything else may be a search answer.
class TUdpTrx : public TTrx
{
    Q_OBJECT
public:
    // A datagram from no known device that reads as no search answer.
    using TUnreadAnswerEvent = std::function<void(const QByteArray& AData, const TrSocketBinding& ABinding)>;

    explicit TUdpTrx(QObject* AOwner = nullptr, quint32 AiTmrIntervalMs = DefaultTmrIntervalMs,
                     int AiReSendNum = DefaultReSendNum);
    ~TUdpTrx() override;

    TUdpSvr& UdpSvr() { return *FUdpSvr; }
    QString sSearchWord() const { return FsSearchWord; }
    // Search answers are read with a parser made for the new word from now on.
    void SetsSearchWord(const QString& AsSearchWord);
    quint16 iSearchPort() const { return FiSearchPort; }
    void SetiSearchPort(quint16 AiSearchPort) { FiSearchPort = AiSearchPort; }

    // Nullptr when none was set or the device list no longer holds it.
    TDevice* GetCurrentDev() override;
    void SetCurrentDev(TDevice* ADev) override { FCurrentDev = ADev; }
    QString GetDevsHint() override;
    // Takes a TrUdpTrxParam; its bind port is carried but not used, the bindings use the search
    // port. Serial settings are ignored.
    void SetTrxParam(const TTrxParam& AParam) override;
    bool GetIsActive() override;
    bool SetIsActive(bool AbActive) override;
    void Search() override;
    TRichEditCtrl* CreatLogCtrl(TLogSink* ARichEdit) override;
    // Stored only: no module reports a status this way.
    void RegisterOnCanStatus(TRcvCanStatusEvent ARcvCanStatus) override;
    // A search of another station (a datagram holding only the search word) is no answer at all.
    void RegisterOnUnreadAnswer(TUnreadAnswerEvent AUnreadAnswer)
    {
        OnUnreadAnswer = std::move(AUnreadAnswer);
    }

protected:
    // Sends from the binding that holds the device's local address; a device whose address is gone
    // is reported unreachable in the log once and sent nothing.
    void DoSendText(TDevice* ADev, const QString& AsStr) override;
    void NoteDialogue(TDevice* ADev, const QString& AsNote) override;

private:
    void RcvData(const QByteArray& AData, const TrSocketBinding& ABinding);

    std::unique_ptr<TUdpSvr> FUdpSvr;
    TDevice* FCurrentDev = nullptr;
    QString FsSearchWord;
    quint16 FiSearchPort;
    TRcvCanStatusEvent OnRcvCanStatus;
    TUnreadAnswerEvent OnUnreadAnswer;
};
