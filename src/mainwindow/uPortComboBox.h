#pragma once

#include <QComboBox>

// The serial port box: an editable list of the system's ports, rebuilt each time it opens, that
// keeps whatever the user typed (a port the system does not list, such as a pseudo-terminal).
class TPortComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TPortComboBox(QWidget* parent = nullptr);
    void showPopup() override;
};
