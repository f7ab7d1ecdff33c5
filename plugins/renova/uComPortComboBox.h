#pragma once

#include <QComboBox>

// An editable serial-port box whose list is read afresh each time it drops down, so a freshly
// plugged adapter shows up; the typed text stays as it is.
class TComPortComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TComPortComboBox(QWidget* AParent = nullptr);

    void showPopup() override;
};
