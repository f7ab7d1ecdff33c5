/*
 * Picks the encoding for a language section's bytes by locale id; unlisted ids, 0 included, get
 * ISO-8859-1.
 */
#include "uLocaleCodePage.h"

QByteArray CodePageOfLocale(int ALocaleId)
{
    switch (ALocaleId) {
    case 2052:
        return "GB18030";
    case 1028:
        return "Big5";
    case 1049:
        return "windows-1251";
    case 1031:
    case 1033:
    case 1036:
    case 2070:
    case 3082:
        return "windows-1252";
    default:
        return "ISO-8859-1";
    }
}
