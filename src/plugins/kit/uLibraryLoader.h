#pragma once

#include "uPluginKitGlobal.h"

#include <QString>
#include <QStringList>
#include <functional>

// Names the plug-in candidates of one folder: the platform's shared libraries directly in it (no
// subfolders), and says where a library that would not load is reported.
class TARVO_PLUGINKIT_EXPORT TLibraryLoader
{
public:
    using TErrorEvent = std::function<void(const QString& AsMessage)>;

    TLibraryLoader(const QString& AsFolder, TErrorEvent AOnError);

    QString Folder() const { return FsFolder; }
    // Full paths, sorted by file name, so plug-ins load (and their services line up) in a stable order.
    QStringList LibraryFiles() const;
    void ReportError(const QString& AsMessage) const;

private:
    QString FsFolder;
    TErrorEvent FOnError;
};
