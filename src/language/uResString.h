#pragma once

#include "uLanguageGlobal.h"

#include <QObject>
#include <QString>
#include <functional>

// A user-visible text: its name (the key in the language file) and the English text built in.
struct TResString
{
    const char* name;
    const char* english;
};

#ifdef TARVO_TEXT_CATALOGUE
// Only the catalogue, which includes every header of texts, lists what they declare.
int ListText(const TResString& AText);
#define TARVO_LIST_TEXT(AIdentifier) static const int AIdentifier##Listed = ListText(AIdentifier)
#else
#define TARVO_LIST_TEXT(AIdentifier) static_assert(true)
#endif

// Declares a text in a header of src/language/texts, where the language file lists it:
//   TARVO_TEXT(resQueryFail, "Query fail");
// Its Chinese text goes into uChineseTexts.cpp under the same name.
#define TARVO_NAMED_TEXT(AIdentifier, AName, AEnglish)                                                       \
    inline constexpr TResString AIdentifier{AName, AEnglish};                                                \
    TARVO_LIST_TEXT(AIdentifier)
#define TARVO_TEXT(AIdentifier, AEnglish) TARVO_NAMED_TEXT(AIdentifier, #AIdentifier, AEnglish)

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
