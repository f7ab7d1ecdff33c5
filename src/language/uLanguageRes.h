#pragma once

#include "uLanguageGlobal.h"

#include <QList>
#include <QString>

// One resource string as the language file knows it: its key, the built-in English text and the
// Chinese text of the built-in default language file.
struct TLanguageResEntry
{
    QString name;
    QString english;
    QString chinese;
};

// The built-in resource strings, in the order they are registered and written to the file.
TARVO_LANGUAGE_EXPORT const QList<TLanguageResEntry>& LanguageResTable();
// Every text declared in src/language/texts, in the order of the Chinese table: the built-in ones
// followed by the texts this program added. The language file carries them all, so a Chinese window
// never shows an added text in English.
TARVO_LANGUAGE_EXPORT const QList<TLanguageResEntry>& EveryLanguageRes();
