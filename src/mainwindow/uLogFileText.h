#pragma once

#include <QDateTime>
#include <QString>

// What the Save Log command writes: the name it proposes and the file's text.

// "log-yyyyMMdd-hhmmss.txt" at ANow.
QString LogFileName(const QDateTime& ANow);
// The head line naming the window and the time saved (head lines carry only the time of day, so
// the file's first line gives the date), then what the log shows.
QString LogFileText(const QString& AsWindowTitle, const QDateTime& ANow, const QString& AsLog);
