#pragma once

#include <QLocale>
#include <QString>

// The window's language decisions, apart from the menu and the widgets that show them.

// The language the window starts in: the one the user chose, or the system's when none was chosen.
int StartupLocaleId(int AStoredLocale, int ASystemLocale);

// The language a chosen menu entry activates: English (-1) when the language file could not be
// reread, so no stale translation is shown.
int IndexToActivate(int AChosenIndex, bool AbReloaded);

// How the active language shows on the language button: language names are read in the window's
// language; AActiveIndex < 0 is English.
struct TActiveLanguageView
{
    QLocale Reader;
    QString ToolTip;
};
TActiveLanguageView ActiveLanguageView(int AActiveIndex, int AActiveLocale);
