#pragma once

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
void SetResStringLookup(TResStringLookup ALookup);

QString GetResString(const TResString& ARes);
