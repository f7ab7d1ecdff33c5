#pragma once

#include "uLanguageGlobal.h"

// The Chinese text of a text, by the text's name.
struct TChineseText
{
    const char* name;
    const char* chinese;
};

struct TChineseTexts
{
    const TChineseText* first;
    const TChineseText* last;
    const TChineseText* begin() const { return first; }
    const TChineseText* end() const { return last; }
};

// Every text's Chinese, in the order the language file lists the texts: the built-in texts first,
// then this program's own.
TARVO_LANGUAGE_EXPORT TChineseTexts ChineseTexts();
inline constexpr int BuiltInTextCount = 122;
