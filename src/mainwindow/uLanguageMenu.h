#pragma once

#include <QLocale>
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
    // Names the languages of the file as a reader of AReader's language reads them: the window's
    // language, whatever the system's is.
    void NameItems(const TLocalizer& ALocalizer, const QLocale& AReader);
    // Draws item AIndex (-1: English) in bold and every other item in the menu's own style.
    void MarkActive(int AIndex);

signals:
    void LanguageChosen(int AIndex);

private:
    QMenu* menu;
    QActionGroup* group = nullptr;
};
