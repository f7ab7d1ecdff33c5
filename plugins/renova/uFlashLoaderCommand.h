#pragma once

#include <QString>
#include <QStringList>

// The loader's device name for a product model (exact match); any other text passes unchanged.
QString LoaderDeviceName(const QString& AsModel);

// The loader's arguments for one run, in its fixed order: serial line 115200 8E1, echo off, a
// 3000 ms time-out, download with verification, then run from 0x + AsRunFrom. The port is the port
// text with every "COM" removed ("COM3" gives "3"; a device path stays as it is). Each value is one
// argument whatever it contains, because the loader is started without a shell.
QStringList FlashLoaderArguments(const QString& AsPort, const QString& AsModel, const QString& AsFile,
                                 const QString& AsRunFrom);
