/*
 * Appends the loader's relative path directly, so AsAppPath must end with a separator.
 */
#include "uFlashLoaderPath.h"

QString FlashLoaderProgram(const QString& AsAppPath)
{
    return AsAppPath + QStringLiteral("LoraRenova/STMFlashLoader");
}
