#pragma once

#include <QString>
#include <QtGlobal>

// A device the loader can flash: the name on its command line, the product ID its boot loader
// answers with, and its flash.
struct TrLoaderTarget
{
    const char* name;
    quint16 productId;
    quint32 flashStart;
    int flashSize;
    char erasedByte;
};

// The device of that exact name, or nullptr with *AWhy saying why it cannot be served.
const TrLoaderTarget* FindLoaderTarget(const QString& AsDevice, QString* AWhy);
