#include "BootMemory.h"

TBootMemory::TBootMemory(const TrLayout& ALayout, const QByteArray& AFlash)
    : FLayout(ALayout)
    , FFlash(AFlash)
    , FRam(ALayout.ramSize, '\0')
{
    FFlash.resize(ALayout.flashSize, ALayout.erasedByte);
}

bool TBootMemory::IsFlash(quint32 AAddress) const
{
    return AAddress >= FLayout.flashStart && AAddress - FLayout.flashStart < quint32(FLayout.flashSize);
}

char* TBootMemory::At(quint32 AAddress, int AiLength)
{
    const auto inside = [AAddress, AiLength](quint32 AStart, int AiSize) {
        return AAddress >= AStart && quint64(AAddress - AStart) + quint64(AiLength) <= quint64(AiSize);
    };
    if (inside(FLayout.flashStart, FLayout.flashSize))
        return FFlash.data() + (AAddress - FLayout.flashStart);
    if (inside(FLayout.ramStart, FLayout.ramSize))
        return FRam.data() + (AAddress - FLayout.ramStart);
    return nullptr;
}
