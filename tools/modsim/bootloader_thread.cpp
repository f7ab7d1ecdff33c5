#include "bootloader_thread.h"

TBootLoaderThread::TBootLoaderThread(const TBootLoaderFrontEnd::TConfig& AConfig, QObject* AReceiver,
                                     TEvent AEvent, TFinished AFinished)
    : FConfig(AConfig)
    , FReceiver(AReceiver)
    , FEvent(std::move(AEvent))
    , FFinished(std::move(AFinished))
{
    setObjectName(QStringLiteral("BootLoader"));
}

TBootLoaderThread::~TBootLoaderThread()
{
    // A module fetching its firmware hears only the server; the request reaches it between blocks.
    requestInterruption();
    quit();
    wait();
}

bool TBootLoaderThread::StartModule(QString* AsError)
{
    std::future<void> started = FStarted.get_future();
    start();
    started.wait();
    *AsError = FsError;
    return FbListening;
}

void TBootLoaderThread::run()
{
    TBootLoaderFrontEnd loader(FConfig);
    // Queued to the receiver's thread, which prints and counts.
    QObject::connect(&loader, &TBootLoaderFrontEnd::Event, FReceiver, FEvent);
    QObject::connect(&loader, &TBootLoaderFrontEnd::Finished, FReceiver, FFinished);
    FbListening = loader.Start(&FsError);
    const bool listening = FbListening;
    FStarted.set_value();
    if (listening)
        exec();
}
