/*
 * Shows the state of the connection in a row of four eliding fields. The port state, port name and
 * config state are kept as members, so their texts can be built again whenever the language
 * changes. SetPort and SetConfigMode store the new state and then go through Retranslate, which
 * alone turns states into words. Settings and outcome arrive as finished text and go straight to
 * their labels, so Retranslate leaves them as they are.
 */
#include "uConnectionStatus.h"

#include "uElidedLabel.h"
#include "uMainRes.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

// Every field shortens its text rather than widen the window: a port's path can be long.
TElidedLabel* statusField(QWidget* parent, const char* name)
{
    auto* label = new TElidedLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    return label;
}

} // namespace

TConnectionStatus::TConnectionStatus(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ConnectionStatus"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    portLabel = statusField(this, "StatusPort");
    settingsLabel = statusField(this, "StatusSettings");
    configLabel = statusField(this, "StatusConfigMode");
    // The outcome can be a long sentence: it has the room the other fields leave.
    outcomeLabel = statusField(this, "StatusOutcome");
    outcomeLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    for (QLabel* field : {portLabel, settingsLabel, configLabel})
        layout->addWidget(field);
    layout->addWidget(outcomeLabel, 1);
    // Needs all the labels; the members' initial values show a closed port and an unknown config
    // state.
    Retranslate();
}

void TConnectionStatus::SetPort(TPortState AState, const QString& AName)
{
    port = AState;
    portName = AName;
    Retranslate();
}

void TConnectionStatus::SetSerialMode(bool ASerial)
{
    // Hidden fields still take new texts, so they are current when shown again.
    portLabel->setVisible(ASerial);
    configLabel->setVisible(ASerial);
}

void TConnectionStatus::SetSettings(const QString& AText)
{
    settingsLabel->SetFullText(AText);
}

void TConnectionStatus::SetConfigMode(TConfigState AState)
{
    config = AState;
    Retranslate();
}

void TConnectionStatus::SetOutcome(const QString& AText)
{
    outcomeLabel->SetFullText(AText);
}

void TConnectionStatus::Retranslate()
{
    switch (port) {
    case TSerialModuleState::psClosed:
        portLabel->SetFullText(GetResString(resStatusPortClosed));
        break;
    case TSerialModuleState::psOpen:
        portLabel->SetFullText(GetResString(resStatusPortOpen).arg(portName));
        break;
    case TSerialModuleState::psLost:
        portLabel->SetFullText(GetResString(resStatusPortLost).arg(portName));
        break;
    }
    // The state's number is the index, so these entries must keep the order of TConfigState's
    // values.
    const TResString* const configTexts[] = {&resStatusCfgUnknown, &resStatusCfgOn, &resStatusCfgOff,
                                             &resStatusCfgFailed};
    configLabel->SetFullText(GetResString(*configTexts[config]));
}
