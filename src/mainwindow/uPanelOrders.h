#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TDevice;
class TOrders;

// The orders behind the parameter panel's read and one-key set, as they go on a module's send queue.

// The management word that restarts a module, the last order of a one-key set.
inline constexpr QLatin1String RestartWord("Z");

// A read order for every parameter word but the data key, which is never read.
void AddPanelQueries(TOrders& AOrders);
// Queues every read order of the module, in list order, each to be sent anew; answers their words.
QStringList QueuePanelQueries(TDevice& ADev);
// Replaces the module's set orders by ASets (word and text), queues them in order with the restart
// after them, and answers what was queued: the sets, then the restart without a text.
QList<QPair<QString, QString>> QueueOneKeySet(TDevice& ADev, const QList<QPair<QString, QString>>& ASets);
