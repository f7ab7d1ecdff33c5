#pragma once

#include <QColor>
#include <QObject>
#include <QString>

// One styled line of the log. An invalid colour stands for the platform's window-text colour.
struct TLogText
{
    QString text;
    QColor color;
    int pointSize = 12;
    bool bold = false;
};

// One entry of a log: an optional head line and its message line, always written together.
struct TLogEntry
{
    bool hasHead = false;
    TLogText head;
    TLogText message;
};

// Where log controllers write. Several controllers may share one sink; Write may be called from
// any thread and must keep each entry's two lines together. Controllers are children of their sink,
// so a sink takes its controllers with it when it goes.
class TLogSink : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void Write(const TLogEntry& entry) = 0;
};
