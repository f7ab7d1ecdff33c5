/*
 * Keeps a single text lookup and a single change notifier for the process, both created on first
 * use.
 */
#include "uResString.h"

#include <utility>

namespace {

TResStringLookup& Lookup()
{
    static TResStringLookup lookup;
    return lookup;
}

} // namespace

void SetResStringLookup(TResStringLookup ALookup)
{
    Lookup() = std::move(ALookup);
}

QString GetResString(const TResString& ARes)
{
    // An empty std::function tests false, which selects the built-in English.
    return Lookup() ? Lookup()(ARes) : QString::fromUtf8(ARes.english);
}

TResStringChanges& TResStringChanges::Instance()
{
    static TResStringChanges changes;
    return changes;
}
