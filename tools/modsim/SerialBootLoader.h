#pragma once

#include "BootLoaderCore.h"
#include "BootMemory.h"

#include <QByteArray>
#include <QString>
#include <optional>

// What the serial boot-loader protocols share, without I/O: the 0x7F sync that starts the dialogue,
// a command byte with its complement, a four-byte address with its XOR checksum (refused with NACK
// outside flash and RAM), Read Memory of a length with its complement and Go, after which further
// bytes are ignored. Each protocol adds its own commands, its write and its erase.
class TSerialBootLoader : public TBootLoaderCore
{
public:
    static constexpr char Ack = 0x79;
    static constexpr char Nack = 0x1F;

    TrBootLoaderReply Hear(const QByteArray& ABytes) override;
    const QByteArray& Flash() const override { return FMemory.Flash(); }
    bool IsRunning() const { return FeState == esRunning; }

protected:
    // The command codes both protocols give the same meaning.
    enum TeCommand : quint8
    {
        cmGet = 0x00,
        cmReadMemory = 0x11,
        cmGo = 0x21,
        cmWriteMemory = 0x31
    };
    enum TeState
    {
        esWaitSync,
        esCommand,
        esAddress,    // the address of FCommand
        esReadLength, // the length of a Read Memory at FAddress
        esWriteData,  // the data of a Write Memory at FAddress
        esErase,      // what the erase command names
        esRunning
    };

    // AiAddressDigits: how many hexadecimal digits an address has in the events.
    TSerialBootLoader(const TBootMemory::TrLayout& ALayout, const QByteArray& AFlash, int AiAddressDigits);

    // Serves a command byte whose complement matched; false leaves it to the shared commands, which
    // refuse any they do not know.
    virtual bool OwnCommand(quint8 AbCommand, TrBootLoaderReply& AReply) = 0;
    // One step over the frame of a Write Memory at FAddress, and over that of an erase; each ends in
    // esCommand once its frame is complete; false when it needs more bytes.
    virtual bool StepWriteData(TrBootLoaderReply& AReply) = 0;
    virtual bool StepErase(TrBootLoaderReply& AReply) = 0;

    // Appends to the reply; a pause starts a piece of its own.
    static void Say(TrBootLoaderReply& AReply, char AcByte, int AiPauseMs = 0);
    static void Say(TrBootLoaderReply& AReply, const QByteArray& ABytes);
    QString Hex(quint32 AAddress) const;
    // The data of a Write Memory's frame (count byte N, N + 1 data bytes, then the XOR of all of
    // them) once it is whole, taken from the input with the state back at esCommand; nothing while
    // bytes are missing. AbSound says whether the frame's checksum held.
    std::optional<QByteArray> TakeWriteData(bool& AbSound);

    TBootMemory FMemory;
    QByteArray FIn;
    TeState FeState = esWaitSync;
    quint32 FAddress = 0;

private:
    bool Step(TrBootLoaderReply& AReply);
    void SharedCommand(quint8 AbCommand, TrBootLoaderReply& AReply);
    void Address(quint32 AAddress, TrBootLoaderReply& AReply);
    void Read(int AiLength, TrBootLoaderReply& AReply);

    int FiAddressDigits;
    quint8 FCommand = 0;
};
