#pragma once

#include "uPluginKitGlobal.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TQParams;

// A subscriber to named notifications. Setting AFireNext to false keeps later subscribers of the
// same notification from hearing it.
class TARVO_PLUGINKIT_EXPORT IQNotify
{
public:
    virtual ~IQNotify();
    virtual void Notify(int AId, const TQParams& AParams, bool& AFireNext) = 0;
};

// Named notifications with numeric ids. Subscribers are held weakly: subscribing never keeps a
// subscriber (perhaps code of an unloaded plug-in) alive. Safe to use from any thread; a send
// calls the subscribers on the sending thread, outside the lock.
class TARVO_PLUGINKIT_EXPORT TQNotifyManager
{
public:
    // The id of a name (exact), made when the name is new. Ids start at 0.
    int IdByName(const QString& AsName);
    // Empty for an id never made.
    QString NameOfId(int AId) const;

    // A subscriber already subscribed to AId is not added twice.
    void Subscribe(int AId, const std::shared_ptr<IQNotify>& ASubscriber);
    void Unsubscribe(int AId, const std::shared_ptr<IQNotify>& ASubscriber);
    bool IsSubscribed(int AId, const std::shared_ptr<IQNotify>& ASubscriber) const;

    // Calls every live subscriber of AId, in subscription order, before returning.
    void Send(int AId, const TQParams& AParams);

private:
    mutable QMutex FLock;
    QStringList FNames;
    QHash<QString, int> FIds;
    QHash<int, std::vector<std::weak_ptr<IQNotify>>> FSubscribers;
};
