/*
 * Lists one folder's shared libraries, reading the folder anew on each call, and forwards error
 * texts to the handler.
 */
#include "uLibraryLoader.h"

#include "uLibraryFiles.h"

#include <QDir>

TLibraryLoader::TLibraryLoader(const QString& AsFolder, TErrorEvent AOnError)
    : FsFolder(AsFolder)
    , FOnError(std::move(AOnError))
{}

QStringList TLibraryLoader::LibraryFiles() const
{
    const QDir folder(FsFolder);
    QStringList files;
    // A missing folder simply gives an empty list.
    for (const QString& name : folder.entryList(SharedLibraryNameFilters(), QDir::Files, QDir::Name))
        files.append(folder.absoluteFilePath(name));
    return files;
}

void TLibraryLoader::ReportError(const QString& AsMessage) const
{
    // Calling an empty std::function would throw.
    if (FOnError)
        FOnError(AsMessage);
}
