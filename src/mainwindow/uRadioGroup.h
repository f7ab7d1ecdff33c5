#pragma once

#include <QWidget>

class QRadioButton;

// Two radio buttons side by side that exclude each other and no other button. Assistive tools see
// them as one group named by the label whose buddy it is, so the panel's several ON/OFF pairs are
// told apart; the focus it is given goes to its first button.
class TRadioGroup : public QWidget
{
    Q_OBJECT
public:
    TRadioGroup(QRadioButton* first, QRadioButton* second, QWidget* parent = nullptr);
};
