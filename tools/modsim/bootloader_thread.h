#pragma once

#include "bootloader_frontend.h"

#include <QThread>
#include <functional>
#include <future>

// One module's boot loader on a thread of its own, as each real module has its own processor: many
// modules in one event loop would take their turns, and the tool would be measured against that.
// While it fetches its firmware the thread waits; the blocks of all modules are moved by one thread
// (bootloader_fetch.h), which costs the shared processors least. Its events reach AReceiver's thread.
class TBootLoaderThread : public QThread
{
public:
    using TEvent = std::function<void(const QString& AsLine)>;
    using TFinished = std::function<void(bool ASuccess, const QByteArray& AImage, const QString& AsWhy)>;

    TBootLoaderThread(const TBootLoaderFrontEnd::TConfig& AConfig, QObject* AReceiver, TEvent AEvent,
                      TFinished AFinished);
    // Ends the thread's event loop and waits for it.
    ~TBootLoaderThread() override;

    // Starts the thread and waits until the module listens; false, with the reason, when it cannot.
    bool StartModule(QString* AsError);

protected:
    void run() override;

private:
    const TBootLoaderFrontEnd::TConfig FConfig;
    QObject* FReceiver;
    TEvent FEvent;
    TFinished FFinished;
    // Set once the module listens or has failed to; then the two below are set. A standard promise,
    // so that a thread sanitizer sees the hand-over.
    std::promise<void> FStarted;
    bool FbListening = false;
    QString FsError;
};
