#pragma once

#include "uSerialModuleState.h"

#include <QString>
#include <QWidget>

class TElidedLabel;

// The status bar's account of the connection: the port and whether it is open, the line settings
// in use, whether the module is in config mode, and the outcome of the last command. Texts follow
// the active language.
class TConnectionStatus : public QWidget
{
    Q_OBJECT
public:
    using TPortState = TSerialModuleState::TPortState;
    using TConfigState = TSerialModuleState::TConfigState;

    explicit TConnectionStatus(QWidget* parent = nullptr);

    void SetPort(TPortState AState, const QString& AName);
    // The port and config mode fields belong to the serial mode; the network mode has neither.
    void SetSerialMode(bool ASerial);
    void SetSettings(const QString& AText);
    void SetConfigMode(TConfigState AState);
    void SetOutcome(const QString& AText);
    // Shows the states again in the active language.
    void Retranslate();

private:
    TPortState port = TSerialModuleState::psClosed;
    QString portName;
    TConfigState config = TSerialModuleState::csUnknown;
    TElidedLabel* portLabel;
    TElidedLabel* settingsLabel;
    TElidedLabel* configLabel;
    TElidedLabel* outcomeLabel;
};
