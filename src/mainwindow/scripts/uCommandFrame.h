#pragma once

#include "uCommandScripts.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

// One row of the command-script panel, named "C<index>", showing index + 1 as its number.
class TCommandFrame : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag)
public:
    TCommandFrame(int AIndex, QWidget* parent = nullptr);

    int Tag() const { return index; }

    TCommandRow Row() const;
    void SetRow(const TCommandRow& ARow);
    void SetChoose(bool AbChoose);
    void SetEnter(bool AbEnter);
    // Names each control for assistive tools by the row's number and the control's role, in the
    // active language: the tick and the number button both show the bare number.
    void NameControls();
    // The columns under the panel's headings: the hex and line-end ticks as wide as their headings;
    // the number button's width, which the headings leave free.
    void SetTickWidths(int AiHex, int AiEnter);
    int NumberWidth() const;

private:
    int index;
    QCheckBox* cxCheckBoxChoose;
    QLineEdit* cxTextEditCommand;
    QCheckBox* cxCheckBoxHex;
    QCheckBox* cxCheckBoxEnter;
    QLineEdit* cxTextEditDelay;
    QPushButton* cxButtonNo;
};
