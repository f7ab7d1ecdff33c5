#pragma once

#include "uObservers.h"
#include "uStopwatch.h"

#include <QMutex>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;
class TStepPathBar;

// The network upgrade of one device: wake it into its boot loader, check and answer its BOOTP
// request, serve it the firmware by TFTP, with each step's outcome in a path bar. The server's
// callbacks decide on the server's threads; what they change on the window is queued to the window's
// thread. Closing hides the window and unregisters it; it is deleted by its owner.
class TFrmDevRenova : public QWidget, public IObserver_Renova
{
    Q_OBJECT
public:
    static constexpr int DefaultWaitSeconds = 30;

    // AiWaitSeconds: how long each of the two waits lasts (BOOTP request, TFTP request).
    TFrmDevRenova(QWidget* AOwner, std::shared_ptr<ISubject_Renova> APIRenovaSvr,
                  int AiWaitSeconds = DefaultWaitSeconds);
    ~TFrmDevRenova() override;

    void HandleBootpPkt(const TBootpPacket& ABootpPkt, const TrSocketBinding& ABinding) override;
    void HandleTftpTransferComplete(bool Success, const TPeerInfo& PeerInfo) override;
    void HandleReadFile(const TPeerInfo& PeerInfo, bool& GrantAccess,
                        std::unique_ptr<QIODevice>& AStream) override;
    void ParamInit(const QString& AsFileName, const QString& AsMac, const QString& AsDevIp,
                   const QString& AsSvrIp, int AiBindingIndex) override;
    bool StartUp(const QString& AsFileName, const QString& AsMac, const QString& AsDevIp,
                 const QString& AsSvrIp, int AiBindingIndex) override;
    QString GetDevIp() const override;
    bool bEnable() const override;
    void SetbEnable(bool v) override;

    // Caption of step Index: its name, then AText in brackets; a failed step is marked and ends the
    // attempt.
    void ShowStep(int Index, const QString& AText, bool AFailed);

protected:
    void closeEvent(QCloseEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void BuildForm();
    void cxButtonStartUpClick();
    void TimerGlbTimer();
    void cxButtonEditFilePropertiesButtonClick();
    void cxButtonEditFilePropertiesChange();
    void cxComboBoxLoIpMouseDown();
    // Runs AJob on the window's thread: now when called there, else queued.
    void OnGui(std::function<void()> AJob);

    const int FiWaitSeconds;
    std::shared_ptr<ISubject_Renova> FRenovaSvr;

    // What the server's threads read and the window's thread writes.
    mutable QMutex FLock;
    bool FbEnable = false;
    QByteArray FsFileFlag;
    QString FsFileName;
    QString FsDevMac;
    QString FsDevIp;
    QString FsSvrIp;
    int FiBindingIndex = -1;
    bool FbNoChkMac = false;
    TStopwatch SwWaitBootp;
    TStopwatch SwWaitTftp;

    QLabel* cxLabelDevMac;
    QLineEdit* cxTextEditDevMac;
    QLabel* cxLabelDevIp;
    QLineEdit* cxTextEditDevIp;
    QLabel* cxLabelLoIp;
    QComboBox* cxComboBoxLoIp;
    QLabel* cxLabelFile;
    QLineEdit* cxButtonEditFile;
    QToolButton* cxButtonEditFileButton;
    QCheckBox* cxCheckBoxNoChkMac;
    QPushButton* cxButtonStartUp;
    TStepPathBar* RzPathBar1;
    QTimer* TimerGlb;
};
