/*
 * Tests a copy for the AT prefix and a line end, then builds the result from the untouched
 * original.
 */
#include "uAtLineEnd.h"

#include "uPublic.h"

QString WithAtLineEnd(const QString& AsText)
{
    QString probe = AsText;
    if (StartsWithCut(probe, QStringLiteral("AT"), false, true) &&
        !EndsWithCut(probe, QStringLiteral("\r"), false, false) &&
        !EndsWithCut(probe, QStringLiteral("\r\n"), false, false))
        return AsText + QStringLiteral("\r\n");
    return AsText;
}
