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
class TCommandFrame;

// The command-script panel: a script file box, the buttons, the column headings and, while the
// rows are built, 24 command rows. It loads and saves the rows itself; running them is the
// window's, which asks it for the ticked rows.
class TImportPanel : public QGroupBox
{
    Q_OBJECT
public:
    explicit TImportPanel(QWidget* parent = nullptr);
    ~TImportPanel() override;

    // Removes the rows there are, then builds fresh ones when asked to.
    void BuildRows(bool AbBuild);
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
    QLabel* cxLabelISelectedDevsHint = nullptr;
    QPushButton* cxButtonClearall = nullptr;
    QPushButton* cxButtonSaveas = nullptr;
    QPushButton* cxButtonRun = nullptr;
    QPushButton* cxButtonStop = nullptr;
    QCheckBox* cxCheckBoxChooseAll = nullptr;
    QCheckBox* cxCheckBoxEnterAll = nullptr;
    QWidget* RzPanel1 = nullptr;
    // Row index to row; the rows are RzPanel1's children, freed through this table.
    std::map<int, std::unique_ptr<TCommandFrame>> FFrameDictionary;
};
