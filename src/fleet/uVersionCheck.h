#pragma once

#include "uModuleLinks.h"

#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class TModuleSession;

// Reads the firmware version of restarted network modules, one at a time through one network link:
// each is looked for by a search until it answers (it may still be booting), then asked AT+VER.
class TVersionCheck : public QObject
{
public:
    // How long a restarted module has to answer AT+VER.
    static constexpr int DefaultWaitSeconds = 30;

    // The version read, or an empty text when the module did not answer within the wait.
    using TRead = std::function<void(const QString& AsVersion)>;

    // AsWanted: the version the modules should report.
    TVersionCheck(const QString& AsWanted, const TSearchOptions& AOptions, const TAnswerPacing& APacing,
                  int AiWaitSeconds, QObject* AParent = nullptr);
    ~TVersionCheck() override;

    QString Wanted() const { return FsWanted; }
    // Why a module that reported AsVersion after its transfer does not count as upgraded; empty when
    // AsVersion is the wanted one.
    QString Mismatch(const QString& AsVersion) const;

    void Read(const QString& AsMac, TRead ARead);

private:
    struct TRequest
    {
        QString sMac;
        QDeadlineTimer Deadline;
        TRead Read;
    };
    void Next();
    // The module has been looked for: asks it AT+VER when it was found.
    void Ask(const QString& AsMac);
    void Asked(const QString& AsVersion);

    const QString FsWanted;
    TSearchOptions FOptions;
    TAnswerPacing FPacing;
    const int FiWaitSeconds;
    std::unique_ptr<TNetworkLink> FLink;
    std::unique_ptr<TModuleSession> FSession;
    QList<TRequest> FWaiting;
    bool FbBusy = false;
};
