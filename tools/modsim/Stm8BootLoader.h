#pragma once

#include "SerialBootLoader.h"

#include <QByteArray>

// The chip a simulated STM8 boot loader sits in, and how it misbehaves. The defaults are an STM8L
// of medium density: 32 KiB of flash from 0x8000 in 1 KiB sectors of 128-byte blocks, 2 KiB of RAM.
struct TrStm8Chip
{
    quint32 flashStart = 0x8000;
    int flashSize = 32 * 1024;
    quint8 version = 0x10;
    // Read-out protection: the boot loader refuses Read, Write and Erase.
    bool readProtected = false;
    // Answers Get as an STM32 boot loader does (protocol 3.1, with Get ID and Extended Erase).
    bool answersAsStm32 = false;
    // The Write Memory data frame of this number (from 1) and the next ones, nackWriteTimes in all
    // (0: every one from there on), are refused; 0: none is.
    int nackWriteFrom = 0;
    int nackWriteTimes = 1;
};

// The device side of the STM8 UART boot loader (user manual UM0560), without I/O: received bytes in,
// reply pieces out. Commands: the 0x7F sync, Get, Read Memory, Erase Memory (sectors or all),
// Write Memory (up to 128 bytes) and Go. A command byte without its complement, a bad checksum, an
// address outside flash and RAM or a span leaving them is answered with NACK, and the boot loader
// waits for the next command. Flash takes its programming time before the ACK: a 128-byte block
// 3 ms when erased, 6 ms otherwise (erase and write), 3 ms to erase a block. After an accepted Go
// the application runs and further bytes are ignored.
class TStm8BootLoader : public TSerialBootLoader
{
public:
    static constexpr int BlockSize = 128;
    static constexpr int SectorSize = 1024;
    static constexpr quint32 RamStart = 0x0000;
    static constexpr int RamSize = 2 * 1024;
    static constexpr int BlockEraseMs = 3;
    static constexpr int BlockWriteErasedMs = 3;
    static constexpr int BlockWriteMs = 6;

    using TrReply = TrBootLoaderReply;

    TStm8BootLoader(const TrStm8Chip& AChip, const QByteArray& AFlash);

    TrReply Feed(const QByteArray& ABytes) { return Hear(ABytes); }

private:
    bool OwnCommand(quint8 AbCommand, TrReply& AReply) override;
    bool StepWriteData(TrReply& AReply) override;
    bool StepErase(TrReply& AReply) override;
    void Write(const QByteArray& AData, TrReply& AReply);
    void EraseSectors(const QByteArray& ACodes, TrReply& AReply);
    void EraseAll(TrReply& AReply);

    TrStm8Chip FChip;
    int FiWriteFrames = 0;
};
