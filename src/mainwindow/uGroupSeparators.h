#pragma once

#include <QList>

// Which of a tool bar's group separators show: one shows only between visible items, so hidden
// groups leave no run of empty separators behind, and none stands first or last. AItems tells for
// each item whether it is a separator and whether it is visible; the answer holds, in order, whether
// each separator is to show.
struct TBarItem
{
    bool bSeparator = false;
    bool bVisible = false;
};
QList<bool> SeparatorsShown(const QList<TBarItem>& AItems);
