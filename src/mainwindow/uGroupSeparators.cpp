/*
 * Settles separators in one pass, each waiting for the next visible item.
 */
#include "uGroupSeparators.h"

QList<bool> SeparatorsShown(const QList<TBarItem>& AItems)
{
    QList<bool> shown;
    bool itemBefore = false;
    qsizetype pendingSeparator = -1;
    for (const TBarItem& item : AItems) {
        if (item.bSeparator) {
            // A separator followed by another before any visible item stays hidden.
            pendingSeparator = shown.size();
            shown << false;
            continue;
        }
        if (!item.bVisible)
            continue;
        if (pendingSeparator >= 0) {
            // Separator, visible, separator, separator, visible gives false, false, true: nothing
            // stands before the first, and the third replaced the second as pending.
            shown[pendingSeparator] = itemBefore;
            pendingSeparator = -1;
        }
        itemBefore = true;
    }
    return shown;
}
