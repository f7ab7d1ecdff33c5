#pragma once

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

// Every resource string of the program, in the order they are registered and written to the file.
const QList<TLanguageResEntry>& LanguageResTable();
