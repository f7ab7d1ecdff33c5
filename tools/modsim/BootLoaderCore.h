#pragma once

#include "AtResponder.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <optional>

// What a simulated boot loader answers to the bytes it heard.
struct TrBootLoaderReply
{
    QList<TReplyPiece> pieces;
    bool flashChanged = false;
    QStringList events;             // one line for each command finished, for a trace of the dialogue
    std::optional<quint32> runFrom; // set when a Go was accepted
    QByteArray Bytes() const;
};

// The chip side of a serial boot-loader protocol, without I/O, as a line target carries it.
class TBootLoaderCore
{
public:
    virtual ~TBootLoaderCore() = default;
    virtual TrBootLoaderReply Hear(const QByteArray& ABytes) = 0;
    virtual const QByteArray& Flash() const = 0;
};
