#pragma once

#include <QByteArray>

// The framing both serial boot-loader protocols share: a byte sent with its complement, and frames
// closed by the XOR of their bytes.
inline char XorChecksum(const QByteArray& ABytes)
{
    char sum = 0;
    for (char byte : ABytes)
        sum ^= byte;
    return sum;
}

inline bool IsComplementPair(const QByteArray& APair)
{
    return quint8(APair[0]) == quint8(~APair[1]);
}

// Removes the first AiCount bytes of ABuffer and returns them.
inline QByteArray TakeFront(QByteArray& ABuffer, int AiCount)
{
    const QByteArray head = ABuffer.left(AiCount);
    ABuffer.remove(0, AiCount);
    return head;
}
