#pragma once

#include <QByteArray>

// The byte line to a boot loader: the serial port, or whatever a test puts in its place.
class IBootLink
{
public:
    virtual ~IBootLink() = default;
    // False when the bytes could not be handed to the line.
    virtual bool Write(const QByteArray& ABytes) = 0;
    // Up to AiCount bytes, waiting at most AiTimeoutMs for all of them; fewer when time ran out.
    virtual QByteArray Read(int AiCount, int AiTimeoutMs) = 0;
    // Whatever arrives until the line has been quiet for AiQuietMs.
    virtual QByteArray Drain(int AiQuietMs) = 0;
};
