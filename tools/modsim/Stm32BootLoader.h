#pragma once

#include "SerialBootLoader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The chip a simulated boot loader sits in: what it answers about itself and its memory map.
// The defaults are an STM32L0 of category 3 with 64 KiB of flash.
struct TrStm32Chip
{
    quint16 productId = 0x417;
    quint8 protocolVersion = 0x31;
    quint32 flashStart = 0x08000000;
    int flashSize = 64 * 1024;
    int pageSize = 128;
    // Flash of this family reads 0 when erased.
    char erasedByte = 0x00;
    quint32 ramStart = 0x20000000;
    int ramSize = 8 * 1024;
};

// The device side of the USART boot-loader protocol (application note AN3155), without I/O:
// received bytes in, reply bytes out. It serves the commands a flashing tool needs: the 0x7F sync,
// Get, Get Version, Get ID, Read Memory, Write Memory, Extended Erase (pages or all) and Go. Every
// other command, a command byte without its complement, a bad checksum and an address outside
// flash and RAM are answered with NACK, as the real boot loader does. Like flash, a word can be
// written only when erased. After an accepted Go the application runs: further bytes are ignored.
class TStm32BootLoader : public TSerialBootLoader
{
public:
    struct TrReply
    {
        QByteArray bytes;
        bool flashChanged = false;
        // One line for each command finished, for a trace of the dialogue.
        QStringList events;
        // Set when a Go was accepted.
        std::optional<quint32> runFrom;
    };

    // AFlash holds the flash contents, chip.flashSize bytes.
    TStm32BootLoader(const TrStm32Chip& AChip, const QByteArray& AFlash);

    TrReply Feed(const QByteArray& ABytes);

private:
    bool OwnCommand(quint8 AbCommand, TrBootLoaderReply& AReply) override;
    bool StepWriteData(TrBootLoaderReply& AReply) override;
    bool StepErase(TrBootLoaderReply& AReply) override;
    void Write(const QByteArray& AData, TrBootLoaderReply& AReply);
    void ErasePages(const QByteArray& APageNumbers, TrBootLoaderReply& AReply);
    void SpecialErase(quint16 AwCode, TrBootLoaderReply& AReply);

    TrStm32Chip FChip;
};
