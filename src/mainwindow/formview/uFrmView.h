#pragma once

#include <QPointer>
#include <QVector>
#include <QWidget>

class QLineEdit;
class QListWidget;
class TPropertyTable;

// The UI inspector: the named objects of the main window in a list, with a filter box, and the
// properties of the chosen one, editable while the program runs. A window of its own, with no
// owner; it never keeps the program running.
class TfrmView : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmView(QWidget* AMainWindow);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void FillComponents();
    // Selects the first name from fromRow on that holds the filter text, in any letter case;
    // answers its row, or -1.
    int SelectMatch(int fromRow);
    void cxTextEdit1PropertiesChange();
    void cxTextEdit1KeyPress();
    void cxListBoxComponentsClick();

    QPointer<QWidget> mainWindow;
    bool placed = false;
    QLineEdit* cxTextEdit1;
    QListWidget* cxListBoxComponents;
    TPropertyTable* Inspector;
    // The object of each list row, in list order; an entry empties when its object goes.
    QVector<QPointer<QObject>> components;
};
