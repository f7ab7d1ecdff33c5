#pragma once

#include <QObject>

class QActionGroup;
class QMenu;
class TLocalizer;

// The drop-down of the language button: "English" first, then one item per language of the file,
// named by the locale and showing its flag; one exclusive group, the active item in bold.
class TLanguageMenu : public QObject
{
    Q_OBJECT
public:
    explicit TLanguageMenu(QMenu* AMenu);

    // Rebuilds the items; the menu stays empty when the file holds no language.
    void Fill(const TLocalizer& ALocalizer);
    // Draws item AIndex (-1: English) in bold and every other item in the menu's own style.
    void MarkActive(int AIndex);

signals:
    void LanguageChosen(int AIndex);

private:
    QMenu* menu;
    QActionGroup* group = nullptr;
};
