#include "uTrxClock.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace {

class TQtTrxTimer : public ITrxTimer
{
public:
    TQtTrxTimer(QObject& AOwner, const QString& AsName, std::function<void()> AOnFire)
        : timer(new QTimer(&AOwner))
    {
        timer->setObjectName(AsName);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, timer, std::move(AOnFire));
    }
    ~TQtTrxTimer() override { delete timer.data(); }

    void Start(qint64 AiAfterMs) override
    {
        if (timer)
            timer->start(int(std::clamp<qint64>(AiAfterMs, 0, std::numeric_limits<int>::max())));
    }
    void Stop() override
    {
        if (timer)
            timer->stop();
    }
    bool IsActive() const override { return timer && timer->isActive(); }

private:
    // The owner may have deleted its children first.
    QPointer<QTimer> timer;
};

class TSystemTrxClock : public ITrxClock
{
public:
    TSystemTrxClock() { started.start(); }

    qint64 NowMs() const override { return started.elapsed(); }
    std::unique_ptr<ITrxTimer> CreateTimer(QObject& AOwner, const QString& AsName,
                                           std::function<void()> AOnFire) override
    {
        return std::make_unique<TQtTrxTimer>(AOwner, AsName, std::move(AOnFire));
    }
    void Post(QObject& AOwner, std::function<void()> AJob) override
    {
        QTimer::singleShot(0, &AOwner, std::move(AJob));
    }

private:
    QElapsedTimer started;
};

} // namespace

ITrxClock& SystemTrxClock()
{
    static TSystemTrxClock clock;
    return clock;
}
