/*
 * Maps notification names to numbers and delivers each send to the subscribers of one number. A
 * mutex guards the names, the ids and the subscriber lists, but Send lets go of it before calling
 * anybody, so a receiver can call back into the manager. Expired subscribers are cleared out when
 * Subscribe or Unsubscribe changes their list.
 */
#include "uQNotify.h"

#include "uQParams.h"

#include <QMutexLocker>
#include <algorithm>

IQNotify::~IQNotify() = default;

int TQNotifyManager::IdByName(const QString& AsName)
{
    QMutexLocker locker(&FLock);
    auto it = FIds.constFind(AsName);
    if (it != FIds.constEnd())
        return it.value();
    // The next id is the number of names so far, so an id is also the name's index in FNames:
    // after two names, the third gets 2.
    const int id = static_cast<int>(FNames.size());
    FNames.append(AsName);
    FIds.insert(AsName, id);
    return id;
}

QString TQNotifyManager::NameOfId(int AId) const
{
    QMutexLocker locker(&FLock);
    return FNames.value(AId);
}

void TQNotifyManager::Subscribe(int AId, const std::shared_ptr<IQNotify>& ASubscriber)
{
    if (!ASubscriber)
        return;
    QMutexLocker locker(&FLock);
    auto& list = FSubscribers[AId];
    // Drop subscribers that are gone, so a long-lived name does not collect dead entries.
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& weak) { return weak.expired(); }),
               list.end());
    for (const auto& weak : list)
        if (weak.lock() == ASubscriber)
            return;
    list.push_back(ASubscriber);
}

void TQNotifyManager::Unsubscribe(int AId, const std::shared_ptr<IQNotify>& ASubscriber)
{
    QMutexLocker locker(&FLock);
    auto it = FSubscribers.find(AId);
    if (it == FSubscribers.end())
        return;
    auto& list = it.value();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const auto& weak) {
                                  const auto strong = weak.lock();
                                  return !strong || strong == ASubscriber;
                              }),
               list.end());
}

bool TQNotifyManager::IsSubscribed(int AId, const std::shared_ptr<IQNotify>& ASubscriber) const
{
    QMutexLocker locker(&FLock);
    for (const auto& weak : FSubscribers.value(AId))
        if (weak.lock() == ASubscriber)
            return true;
    return false;
}

void TQNotifyManager::Send(int AId, const TQParams& AParams)
{
    // Strong pointers keep each receiver alive until the loop ends, even when its owner lets go
    // during a call. A receiver unsubscribed by an earlier one in the same send is still called.
    std::vector<std::shared_ptr<IQNotify>> receivers;
    {
        QMutexLocker locker(&FLock);
        for (const auto& weak : FSubscribers.value(AId))
            if (auto strong = weak.lock())
                receivers.push_back(std::move(strong));
    }
    // A subscriber may subscribe or unsubscribe while being called: it works on the copy.
    bool fireNext = true;
    for (const auto& receiver : receivers) {
        receiver->Notify(AId, AParams, fireNext);
        if (!fireNext)
            break;
    }
}
