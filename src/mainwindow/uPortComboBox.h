#pragma once

#include <QComboBox>

// The serial port box: an editable list of the system's ports, rebuilt each time it opens, that
// keeps whatever the user typed (a port the system does not list, such as a pseudo-terminal). The
// list names each port with what the system tells of its device; the box is as wide as the longest
// name it holds, and its tool tip is the whole name.
class TPortComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TPortComboBox(QWidget* parent = nullptr);
    void showPopup() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void Refill();
};
