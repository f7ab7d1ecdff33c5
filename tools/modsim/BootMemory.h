#pragma once

#include <QByteArray>

// The memory a boot loader reaches: flash and RAM, each at its own address.
class TBootMemory
{
public:
    struct TrLayout
    {
        quint32 flashStart = 0;
        int flashSize = 0;
        char erasedByte = 0x00;
        quint32 ramStart = 0;
        int ramSize = 0;
    };

    // AFlash is cut or padded with erased bytes to the layout's flash size; RAM starts zeroed.
    TBootMemory(const TrLayout& ALayout, const QByteArray& AFlash);

    // The bytes at AAddress, or nullptr when the span of AiLength bytes leaves flash and RAM.
    char* At(quint32 AAddress, int AiLength);
    bool IsFlash(quint32 AAddress) const;
    QByteArray& Flash() { return FFlash; }
    const QByteArray& Flash() const { return FFlash; }

private:
    TrLayout FLayout;
    QByteArray FFlash;
    QByteArray FRam;
};
