#pragma once

#include "uLanguageGlobal.h"

#include <QObject>
#include <QString>
#include <functional>

// A user-visible text: its name (the key in the language file) and the English text built in.
// Declare one as: inline constexpr TResString resQueryFail{"resQueryFail", "Query fail"};
struct TResString
{
    const char* name;
    const char* english;
};

// Answers the text of a resource string in the current language.
using TResStringLookup = std::function<QString(const TResString&)>;

// The language module installs its lookup here; an empty lookup restores the built-in English.
TARVO_LANGUAGE_EXPORT void SetResStringLookup(TResStringLookup ALookup);

TARVO_LANGUAGE_EXPORT QString GetResString(const TResString& ARes);

// Tells every part of the process, plug-ins included, that resource strings now answer in another
// language, so windows that show them set their texts again.
class TARVO_LANGUAGE_EXPORT TResStringChanges : public QObject
{
    Q_OBJECT
public:
    static TResStringChanges& Instance();

signals:
    void TranslationChanged();
};
