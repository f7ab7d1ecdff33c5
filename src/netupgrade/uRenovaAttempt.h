#pragma once

#include "uObservers.h"
#include "uStopwatch.h"

#include <QList>
#include <QMutex>
#include <memory>

// The network upgrade of one device, without a window: wake the device into its boot loader, check
// and answer its BOOTP request, serve it the firmware by TFTP, and count down the two waits. Only a
// device whose own BOOTP request this attempt answered is served, at the address the answer gave
// it, and only a transfer this attempt granted decides its outcome. The
// server calls the Handle... decisions on its own threads; what a window or a console shows of the
// attempt reaches it through StepShown and EnableChanged, called on whichever thread made the change;
// what a console or a fleet decides by reaches it typed, through StepNews.
class TRenovaAttempt : public IObserver_Renova
{
public:
    static constexpr int DefaultWaitSeconds = 30;
    static constexpr int StepCount = 3;
    // The last step: once it has news, the device is being served its image.
    static constexpr int TransferStep = 2;

    // What a step with something to say tells; its caption says the same to a person.
    enum class TStepNews
    {
        CountDown,    // a second of the step's wait has passed
        OtherMac,     // a BOOTP request of another MAC: the wait goes on
        Done,         // the step succeeded
        Transferring, // the device's read request was granted; the transfer runs
        TagMismatch,  // failed: the device's firmware tag is not the file's
        TimedOut,     // failed: the step's wait ended without the device's request
        TransferFailed,
    };
    // A failed step ends the attempt.
    static bool IsFailure(TStepNews ANews);

    // AiWaitSeconds: how long each of the two waits lasts (BOOTP request, TFTP request).
    explicit TRenovaAttempt(std::shared_ptr<ISubject_Renova> APIRenovaSvr,
                            int AiWaitSeconds = DefaultWaitSeconds);
    ~TRenovaAttempt() override;
    TRenovaAttempt(const TRenovaAttempt&) = delete;
    TRenovaAttempt& operator=(const TRenovaAttempt&) = delete;

    void HandleBootpPkt(const TBootpPacket& ABootpPkt, const TrSocketBinding& ABinding) override;
    void HandleTftpTransferComplete(bool Success, const TPeerInfo& PeerInfo) override;
    void HandleReadFile(const TPeerInfo& PeerInfo, bool& GrantAccess,
                        std::unique_ptr<QIODevice>& AStream) override;
    // Keeps the binding index; a window fills its boxes with the rest.
    void ParamInit(const QString& AsFileName, const QString& AsMac, const QString& AsDevIp,
                   const QString& AsSvrIp, int AiBindingIndex) override;
    // Checks the texts and the file's tag, then sends the wake-up; false, and nothing sent, when a
    // text or the file is wrong or another attempt already serves AsDevIp. This attempt's own
    // earlier run, once ended, does not count: the user may try again.
    bool StartUp(const QString& AsFileName, const QString& AsMac, const QString& AsDevIp,
                 const QString& AsSvrIp, int AiBindingIndex) override;
    QString GetDevIp() const override;
    bool bEnable() const override;
    void SetbEnable(bool v) override;

    // Step Index captioned by its bare name, as before a run.
    void ShowStepName(int Index);
    // Once a second: the count-down of the wait that runs, or its time-out.
    void TimerGlbTimer();

    // Serves this image (the file without its tag) from memory instead of reading the file for each
    // request, so that many attempts share one copy.
    void SetImage(const QByteArray& AImage);
    // The last transfer of this attempt ended whole.
    bool Succeeded() const;

    bool NoChkMac() const;
    // Answers a BOOTP request from any MAC whose firmware tag matches.
    void SetNoChkMac(bool AValue);
    int BindingIndex() const;

protected:
    const std::shared_ptr<ISubject_Renova>& RenovaSvr() const { return FRenovaSvr; }
    // ACurrent: the step has something to say, so it is the one to look at now.
    virtual void StepShown(int AIndex, const QString& ACaption, bool AFailed, bool ACurrent) {}
    // Right after StepShown of a step with news; a failure's news comes before the attempt ends.
    virtual void StepNews(int AIndex, TStepNews ANews, const QString& ACaption) {}
    virtual void EnableChanged(bool AbEnable) {}

private:
    // Caption of step Index: its name, then AText in brackets.
    static QString StepCaption(int Index, const QString& AText);
    void ShowStep(int Index, TStepNews ANews, const QString& AText);

    const int FiWaitSeconds;
    std::shared_ptr<ISubject_Renova> FRenovaSvr;

    // What the server's threads read and the owner's thread writes.
    mutable QMutex FLock;
    bool FbEnable = false;
    QByteArray FsFileFlag;
    QString FsFileName;
    QString FsDevMac;
    QString FsDevIp;
    QString FsSvrIp;
    int FiBindingIndex = -1;
    bool FbNoChkMac = false;
    QByteArray FImage;
    bool FbSucceeded = false;
    // The device's BOOTP request has been answered in this run: its read request may follow.
    bool FbAnswered = false;
    // Another MAC's request was noted in this run; a flood of them is not noted once each.
    bool FbOtherMacNoted = false;
    // The client ports of the granted transfers not yet ended: a boot loader that repeats its read
    // request from a new port has two, and the abandoned one must not decide the outcome.
    QList<quint16> FTransferPorts;
    TStopwatch SwWaitBootp;
    TStopwatch SwWaitTftp;
};
