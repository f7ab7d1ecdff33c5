#pragma once

#include "uCommandScripts.h"

#include <QGroupBox>
#include <map>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpacerItem;
class TCommandFrame;
class TElidedLabel;

// The command-script panel: a script file box, the buttons, the column headings and, once the
// panel was first shown, its command rows: 24, or as many as the script loaded last holds. It loads
// and saves the rows itself; running them is the window's, which asks it for the ticked rows.
class TImportPanel : public QGroupBox
{
    Q_OBJECT
public:
    explicit TImportPanel(QWidget* parent = nullptr);
    ~TImportPanel() override;

    // Builds the rows when there are none yet; rows once built stay while the panel lives, shown or
    // hidden, so nothing typed into them is lost.
    void EnsureRows();
    int RowCount() const { return int(FFrameDictionary.size()); }
    bool HasRows() const { return !FFrameDictionary.empty(); }

    void ClearCommandRows();
    void LoadCommandsFromFile(const QString& AsFileName);
    // The run records of the ticked rows in row order; nullopt, after telling the user, when there
    // are no rows or a ticked row's delay is no integer.
    std::optional<QVector<TCommands>> CommandsToRun();

    void SetSelectedDevsHint(const QString& AsHint);

signals:
    void RunClicked();
    void StopClicked();

private:
    QWidget* BuildFileBar();
    QWidget* BuildButtonBar();
    QWidget* BuildHeadingBar();
    QWidget* BuildRowsArea();
    // Adds or removes rows at the end until there are ACount, CommandRowCount at least.
    void SetRowCount(int ACount);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // False, after showing "Item not found", while no rows exist.
    bool RowsExist();
    void ShowError(const QString& AsMessage);
    void cxComboBoxImportMouseDown();
    void ActionLoadFileExecute();
    void cxButtonSaveasClick();
    void cxCheckBoxChooseAllClick();
    void cxCheckBoxEnterAllClick();

    QLabel* cxLabel2 = nullptr;
    QComboBox* cxComboBoxImport = nullptr;
    QAction* ActionLoadFile = nullptr;
    QAction* ActionSaveFile = nullptr;
    TElidedLabel* cxLabelISelectedDevsHint = nullptr;
    QPushButton* cxButtonClearall = nullptr;
    QPushButton* cxButtonSaveas = nullptr;
    QPushButton* cxButtonRun = nullptr;
    QPushButton* cxButtonStop = nullptr;
    QCheckBox* cxCheckBoxChooseAll = nullptr;
    QCheckBox* cxCheckBoxEnterAll = nullptr;
    QLabel* hexHeading = nullptr;
    // Room at the headings' right end for what the rows have there: the number and the scroll bar.
    QSpacerItem* headingTail = nullptr;
    QScrollArea* rowsArea = nullptr;
    QWidget* RzPanel1 = nullptr;
    // Row index to row; the rows are RzPanel1's children, freed through this table.
    std::map<int, std::unique_ptr<TCommandFrame>> FFrameDictionary;
};
