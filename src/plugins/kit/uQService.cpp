/*
 * Implements the named nodes of the service tree and the folders that hold them. Lookups walk the
 * children in order and compare names exactly; Add refuses duplicates, so at most one child can
 * match.
 */
#include "uQService.h"

#include <algorithm>

TQService::TQService(const QString& AsName)
    : FsName(AsName)
{}

// Out of line, so the type information lives in the kit alone and casts work across libraries.
TQService::~TQService() = default;

TQServices::~TQServices() = default;

std::shared_ptr<TQService> TQServices::Item(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        return nullptr;
    return FItems[static_cast<size_t>(AIndex)];
}

std::shared_ptr<TQService> TQServices::ByName(const QString& AsName) const
{
    for (const auto& item : FItems)
        if (item->Name() == AsName)
            return item;
    return nullptr;
}

bool TQServices::Add(std::shared_ptr<TQService> AService)
{
    // Null is tested first, since the later tests read the name.
    if (!AService || AService->Name().isEmpty() || AService->Name().contains(QLatin1Char('/')) ||
        ByName(AService->Name()))
        return false;
    FItems.push_back(std::move(AService));
    return true;
}

bool TQServices::Remove(const QString& AsName)
{
    auto it = std::find_if(FItems.begin(), FItems.end(),
                           [&](const std::shared_ptr<TQService>& item) { return item->Name() == AsName; });
    if (it == FItems.end())
        return false;
    // Only the folder's share is given up: a service held elsewhere lives on, and later children
    // move down one index.
    FItems.erase(it);
    return true;
}
