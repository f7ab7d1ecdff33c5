#pragma once

#include "uDosCommand.h"
#include "uRenovaStatus.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSerialPort;
class QStatusBar;
class QTimer;
class QToolButton;

// The serial firmware-upgrade window: checks port and file, runs the external flash loader and
// turns its known output lines into log entries and a status.
class TfrmRenova : public QWidget
{
    Q_OBJECT
public:
    static constexpr int DefaultSilenceLimitS = 60;

    // AsAppPath is the program's folder (ending with a separator): the loader lives below it and
    // runs in it. The loader is ended when it prints nothing for AiSilenceLimitS seconds.
    explicit TfrmRenova(const QString& AsAppPath, int AiSilenceLimitS = DefaultSilenceLimitS,
                        QWidget* AParent = nullptr);

    void AddLog(const QString& AsText);
    void SetStatus(const QString& AsText);
    // Records where the run stands and shows its text in the current language.
    void SetStatus(TeStatus AeStatus);
    TeStatus Status() const { return FeStatus; }
    QString StatusText() const;
    // True from a press that starts the loader (its port settling first) until the loader has ended.
    bool IsLoaderRunning() const;
    // Applies the current language to the window's fixed texts.
    void TranslationChanged();

    // A flash loader run has ended: the port and file it was given, and, when it did not succeed,
    // the status it ended with (in English, whatever the window's language).
    std::function<void(const QString& AsPort, const QString& AsFile, bool ASucceeded, const QString& AsError)>
        OnEnded;

protected:
    void closeEvent(QCloseEvent* AEvent) override;

private:
    void BuildControls();
    void CentreOnMainWindow();
    void AddHelpLines();
    // False, with the reason in the log, for a model the flash loader at hand cannot flash.
    bool ModelCanBeFlashed();
    bool PortCanBeOpened();
    // Sets up the loader's command line from the boxes; false, with the reason, when it is missing.
    bool PrepareLoader();
    // The tested port has settled: the loader starts.
    void PortSettled();

    void cxButtonStartUpClick();
    void cxButtonEditFilePropertiesButtonClick();
    void cxButtonEditFilePropertiesChange(const QString& AsText);
    void DosCommand1NewLine(const QString& AsLine, bool AbComplete);
    void DosCommand1Terminated();
    void DosCommand1TerminateProcess(int AiSinceBeginning, int AiSinceLastOutput);

    QString FsAppPath;
    TeStatus FeStatus = sNoStart;
    // What the running loader was given at the press; the boxes may change meanwhile.
    QString FsRunPort;
    QString FsRunFile;

    QLabel* cxLabelComNo;
    QComboBox* cxComboBoxComNo;
    QLabel* cxLabelChip;
    QComboBox* cxComboBoxChip;
    QLabel* cxLabelFile;
    QLineEdit* cxButtonEditFile;
    QToolButton* cxButtonEditFileButton;
    QLabel* cxLabelDevIp;
    QLineEdit* cxTextEditRunFrom;
    QPushButton* cxButtonStartUp;
    QPlainTextEdit* cxRichEditLog;
    QStatusBar* dxStatusBar1;
    QLabel* dxStatusBar1Panel;
    QSerialPort* Comm1;
    TDosCommand* DosCommand1;
    QTimer* tmrPortSettle;
};
