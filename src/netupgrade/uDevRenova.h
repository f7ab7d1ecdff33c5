#pragma once

#include "uRenovaAttempt.h"

#include <QMutex>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;
class TStepPathBar;

// The network upgrade dialog of one device: the attempt of TRenovaAttempt with boxes for its texts, a
// start button and each step's outcome in a path bar. The server's callbacks decide on the server's
// threads; what they change on the window is queued to the window's thread. Closing hides the
// window and unregisters it; it is deleted by its owner.
class TFrmDevRenova : public QWidget, public TRenovaAttempt
{
    Q_OBJECT
public:
    // What an upgrade started with the button was, and how it ended.
    struct TEnd
    {
        QString sMac;
        QString sDevIp;
        QString sFileName;
        bool bSucceeded = false;
        QString sFailedStep; // the caption of the step that failed
    };
    using TEnded = std::function<void(const TEnd& AEnd)>;

    TFrmDevRenova(QWidget* AOwner, std::shared_ptr<ISubject_Renova> APIRenovaSvr,
                  int AiWaitSeconds = DefaultWaitSeconds);
    ~TFrmDevRenova() override;

    // Called on the window's thread once for each upgrade the button started, when it has ended.
    void SetOnEnded(TEnded AOnEnded) { FOnEnded = std::move(AOnEnded); }

    void ParamInit(const QString& AsFileName, const QString& AsMac, const QString& AsDevIp,
                   const QString& AsSvrIp, int AiBindingIndex) override;

protected:
    void StepShown(int AIndex, const QString& ACaption, bool AFailed, bool ACurrent) override;
    void EnableChanged(bool AbEnable) override;
    void closeEvent(QCloseEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void BuildForm();
    void cxButtonStartUpClick();
    void cxButtonEditFilePropertiesButtonClick();
    void cxButtonEditFilePropertiesChange();
    void cxComboBoxLoIpMouseDown();
    // Runs AJob on the window's thread: now when called there, else queued.
    void OnGui(std::function<void()> AJob);
    Q_INVOKABLE void RunGuiJobs();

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
    // Why the upgrade server could not start, where the user looks; hidden otherwise.
    QLabel* lblServerFailure;
    TStepPathBar* RzPathBar1;
    QTimer* TimerGlb;

    // Jobs the server's threads hand to the window's thread, in their order.
    QMutex FGuiJobsLock;
    std::vector<std::function<void()>> FGuiJobs;

    TEnded FOnEnded;
    // The upgrade under way, until its end is told; on the window's thread.
    std::optional<TEnd> FRunning;
};
