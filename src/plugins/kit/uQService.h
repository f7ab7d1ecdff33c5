#pragma once

#include "uPluginKitGlobal.h"

#include <QString>
#include <memory>
#include <vector>

// A named node of the service tree. What a service can do is told by the interfaces it derives
// from; callers ask with std::dynamic_pointer_cast.
class TARVO_PLUGINKIT_EXPORT TQService
{
public:
    explicit TQService(const QString& AsName);
    virtual ~TQService();
    TQService(const TQService&) = delete;
    TQService& operator=(const TQService&) = delete;

    QString Name() const { return FsName; }

private:
    QString FsName;
};

// A folder of services, kept in the order they were added.
class TARVO_PLUGINKIT_EXPORT TQServices : public TQService
{
public:
    using TQService::TQService;
    ~TQServices() override;

    int Count() const { return static_cast<int>(FItems.size()); }
    // nullptr outside the folder.
    std::shared_ptr<TQService> Item(int AIndex) const;
    std::shared_ptr<TQService> ByName(const QString& AsName) const;
    // False for an empty name, a name with "/" (it could never be found by path) or a name taken.
    bool Add(std::shared_ptr<TQService> AService);
    bool Remove(const QString& AsName);

private:
    std::vector<std::shared_ptr<TQService>> FItems;
};
