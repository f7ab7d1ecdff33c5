#include "uDelay.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

void DelayMs(int AiMs)
{
    if (AiMs <= 0)
        return;
    // Without an application object an event loop returns at once; still keep the promised delay.
    if (!QCoreApplication::instance()) {
        QThread::msleep(AiMs);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(AiMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}
