#pragma once

#include "uParamProfile.h"

#include <QPair>
#include <QVector>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The module's LoRa and serial settings as radio pairs, drop-downs and boxes. It fills itself from
// query answers and tells the set texts of the one-key set; it never checks ranges (the module does).
class TLoraPanel : public QWidget
{
    Q_OBJECT
public:
    using TSetText = QPair<QString, QString>; // command word, text after "="

    explicit TLoraPanel(QWidget* parent = nullptr);

    // Puts a query answer's parameter text into the field of its command word.
    void FillFromQuery(const QString& cmdWord, const QString& paramText);
    // The set orders of the one-key set, in the order they are sent, for the fields that show a value.
    QVector<TSetText> OneKeySetTexts() const;
    // What the panel shows as a parameter profile: the one-key set's words that have a value.
    TParamValues ProfileValues() const;
    // Shows every field as unknown: what it showed no longer describes the module.
    void ForgetValues();
    // Shows a profile's values, each the way a query answer of its word is shown.
    void ApplyProfile(const TParamValues& values);

private:
    void BuildLayout();
    void ConnectRules();
    void InstallKeyFilters();

    void rbWKMODClick();
    void UpdateMasterSlaveEnabled();
    void UpdateResendEnabled();
    void UpdateWakeEnabled();
    void cxchckbxDataEWordClick();
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Whether inserting the text would leave a box with a value it does not take.
    bool Overflows(const QLineEdit* box, const QString& inserted) const;

    void FillUart(const QString& paramText);

    QLabel* cxlblmasterslave = nullptr;
    QLabel* cxlblMasOrSlave = nullptr;
    QLabel* cxlblNo = nullptr;
    QLabel* cxlblRepeatInternal = nullptr;
    QLabel* cxLabel14 = nullptr;
    QLabel* cxlblWarnInternal = nullptr;
    QLabel* cxLabel11 = nullptr;
    QRadioButton* rbFP = nullptr;
    QRadioButton* rbTRANS = nullptr;
    QRadioButton* rbModeOn = nullptr;
    QRadioButton* rbModeOff = nullptr;
    QRadioButton* rbMaster = nullptr;
    QRadioButton* rbSlave = nullptr;
    QRadioButton* rbRun = nullptr;
    QRadioButton* rbWu = nullptr;
    QRadioButton* rbFECOn = nullptr;
    QRadioButton* rbFECOff = nullptr;
    QLineEdit* cxtxtdtRSNUM = nullptr;
    QLineEdit* cxtxtdtSLOT = nullptr;
    QLineEdit* cxtxtdtWTM = nullptr;
    QLineEdit* cxtxtdtCH = nullptr;
    QLineEdit* cxtxtdtPWR = nullptr;
    QLineEdit* cxtxtdtADDR = nullptr;
    QLineEdit* cxtxtdtKEY = nullptr;
    QCheckBox* cxchckbxDataEWord = nullptr;
    QComboBox* cbbBaud = nullptr;
    QComboBox* cbbParity = nullptr;
    QComboBox* cbbData = nullptr;
    QComboBox* cbbStop = nullptr;
    QComboBox* cbbFlowControl = nullptr;
    QComboBox* cbbSPD = nullptr;
};
