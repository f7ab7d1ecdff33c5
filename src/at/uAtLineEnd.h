#pragma once

#include <QString>

// Free text as the send box sends it: text that begins with "AT" (either case) gets CR LF, unless it
// already ends with CR or CR LF; anything else, "+++" for one, goes out unchanged.
QString WithAtLineEnd(const QString& AsText);
