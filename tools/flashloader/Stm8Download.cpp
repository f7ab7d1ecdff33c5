#include "Stm8Download.h"

#include "FlashLedger.h"
#include "LoaderLines.h"
#include "Stm8BootClient.h"

#include <algorithm>

namespace {

using TSay = std::function<void(const QString&)>;

constexpr int Tries = 3;
constexpr int BlockSize = 128;
constexpr int SectorSize = 1024;
// The chip's time to erase one 128-byte block, with a margin for a slow part.
constexpr int BlockEraseMs = 3 * 3;
// The commands every STM8 boot loader offers: Get, Read, Go, Write, Erase.
constexpr char Stm8Commands[] = {0x00, 0x11, 0x21, 0x31, 0x43};

QString Hex32(quint32 AValue)
{
    return QStringLiteral("0x%1").arg(AValue, 8, 16, QLatin1Char('0'));
}

QString Version(quint8 AbVersion)
{
    return QStringLiteral("%1.%2").arg(AbVersion >> 4).arg(AbVersion & 0x0F);
}

QString Line(const char* AsLoaderLine, const QString& AsDetail)
{
    return QLatin1String(AsLoaderLine) + QStringLiteral(": ") + AsDetail;
}

// The line for a step that ended without its answer, with what the flash holds now.
QString LostLine(TStm8BootClient::TeOutcome AOutcome, const QString& AsStep, const QString& AsPort,
                 const QString& AsState)
{
    using namespace LoaderLines;
    if (AOutcome == TStm8BootClient::boRestarted)
        return Line(ResetDevice, QStringLiteral("the module restarted during %1; %2").arg(AsStep, AsState));
    return QStringLiteral("%1 on %2: the boot loader stopped answering during %3; %4")
        .arg(QLatin1String(NoResponse), AsPort, AsStep, AsState);
}

bool IsStm8BootLoader(const TStm8BootClient::TrBootInfo& AInfo, const TrLoaderTarget& ATarget,
                      const TSay& ASay)
{
    using namespace LoaderLines;
    // Get ID (0x02) and Extended Erase (0x44) belong to STM32 boot loaders.
    if (AInfo.commands.contains(char(0x02)) || AInfo.commands.contains(char(0x44))) {
        ASay(Line(UnknownDevice,
                  QStringLiteral("an STM32 boot loader answers (protocol %1, with Get ID), not the "
                                 "STM8 boot loader of %2; nothing was erased or written")
                      .arg(Version(AInfo.version), QLatin1String(ATarget.name))));
        return false;
    }
    for (char command : Stm8Commands) {
        if (!AInfo.commands.contains(command)) {
            ASay(Line(UnknownDevice,
                      QStringLiteral("the boot loader (version %1) lacks command 0x%2, which every "
                                     "STM8 boot loader has; nothing was erased or written")
                          .arg(Version(AInfo.version))
                          .arg(quint8(command), 2, 16, QLatin1Char('0'))));
            return false;
        }
    }
    ASay(QStringLiteral("STM8 boot loader version %1 answers").arg(Version(AInfo.version)));
    return true;
}

// Whether the flash of ATarget is all there and may be read: a read of its last byte.
bool FlashIsReadable(TStm8BootClient& AClient, const TrLoaderTarget& ATarget, const QString& AsPort,
                     const TSay& ASay)
{
    using namespace LoaderLines;
    const quint32 last = ATarget.flashStart + quint32(ATarget.flashSize) - 1;
    const QString intact = QStringLiteral("nothing was erased or written: the old firmware is intact");
    QByteArray byte;
    const TStm8BootClient::TeOutcome outcome = AClient.Read(last, 1, &byte);
    switch (outcome) {
    case TStm8BootClient::boDone:
        return true;
    case TStm8BootClient::boRefused:
        ASay(QStringLiteral("Reading refused: %1 (the boot loader refuses Read Memory); %2")
                 .arg(QLatin1String(ReadProtected), intact));
        return false;
    case TStm8BootClient::boFrameNack:
        ASay(Line(UnknownDevice,
                  QStringLiteral("the chip has no memory at %1, the last flash address of %2: its "
                                 "flash is smaller; %3")
                      .arg(Hex32(last), QLatin1String(ATarget.name), intact)));
        return false;
    default:
        ASay(LostLine(outcome, QStringLiteral("the first read"), AsPort, intact));
        return false;
    }
}

bool Erase(TStm8BootClient& AClient, const TrFirmwareImage& AImage, const TrLoaderTarget& ATarget,
           const QString& AsPort, TFlashLedger& ALedger, const TSay& ASay)
{
    using namespace LoaderLines;
    const quint32 first = (AImage.start - ATarget.flashStart) / SectorSize;
    const quint32 last = (AImage.start + quint32(AImage.bytes.size()) - 1 - ATarget.flashStart) / SectorSize;
    QList<quint8> sectors;
    for (quint32 sector = first; sector <= last; ++sector)
        sectors << quint8(sector);
    const quint32 start = ATarget.flashStart + first * SectorSize;
    const quint32 end = ATarget.flashStart + (last + 1) * SectorSize;
    ASay(QStringLiteral("Erasing %1 sectors of 1 KiB at %2-%3")
             .arg(sectors.size())
             .arg(Hex32(start), Hex32(end - 1)));
    const TStm8BootClient::TeOutcome outcome =
        AClient.EraseSectors(sectors, int(sectors.size()) * (SectorSize / BlockSize) * BlockEraseMs);
    if (outcome == TStm8BootClient::boDone) {
        ALedger.Erased(start, end);
        return true;
    }
    // Whether a refused or unanswered erase took place is not known: the sectors may be erased.
    ALedger.Erased(start, end);
    const QString state = QStringLiteral("the sectors at %1-%2 may be erased: the module may have no working "
                                         "firmware until it is flashed again")
                              .arg(Hex32(start), Hex32(end - 1));
    if (outcome == TStm8BootClient::boRefused)
        ASay(QStringLiteral("Erasing refused: %1 (the boot loader refuses Erase Memory); nothing was erased")
                 .arg(QLatin1String(ReadProtected)));
    else if (outcome == TStm8BootClient::boFrameNack)
        ASay(QStringLiteral("Erasing failed: %1 (the boot loader refused the sectors); %2")
                 .arg(QLatin1String(WriteProtected), state));
    else
        ASay(LostLine(outcome, QStringLiteral("the erase"), AsPort, state));
    return false;
}

// Writes one block and reads it back until both agree, a bounded number of times.
bool WriteBlock(TStm8BootClient& AClient, quint32 AAddress, const QByteArray& ABlock, const QString& AsPort,
                const TFlashLedger& ALedger, const TSay& ASay)
{
    using namespace LoaderLines;
    for (int attempt = 1; attempt <= Tries; ++attempt) {
        TStm8BootClient::TeOutcome outcome = AClient.Write(AAddress, ABlock);
        if (outcome == TStm8BootClient::boRefused || outcome == TStm8BootClient::boFrameNack) {
            ASay(QStringLiteral("Writing failed at %1: %2 (the boot loader refused the block %3 times); %4")
                     .arg(Hex32(AAddress), QLatin1String(WriteProtected))
                     .arg(Tries)
                     .arg(ALedger.State()));
            return false;
        }
        QByteArray back;
        if (outcome == TStm8BootClient::boDone)
            outcome = AClient.Read(AAddress, int(ABlock.size()), &back);
        if (outcome == TStm8BootClient::boRefused || outcome == TStm8BootClient::boFrameNack) {
            ASay(QStringLiteral("Reading back failed at %1: %2; %3")
                     .arg(Hex32(AAddress), QLatin1String(ReadProtected), ALedger.State()));
            return false;
        }
        if (outcome != TStm8BootClient::boDone) {
            ASay(LostLine(outcome, QStringLiteral("the block at %1").arg(Hex32(AAddress)), AsPort,
                          ALedger.State()));
            return false;
        }
        if (back == ABlock)
            return true;
        ASay(QStringLiteral("The block at %1 reads back different from what was written (try %2 of %3)")
                 .arg(Hex32(AAddress))
                 .arg(attempt)
                 .arg(Tries));
    }
    ASay(QStringLiteral("Verification failed at %1: %2; %3")
             .arg(Hex32(AAddress), QLatin1String(WriteProtected), ALedger.State()));
    return false;
}

bool WriteImage(TStm8BootClient& AClient, const TrFirmwareImage& AImage, const QString& AsPort,
                TFlashLedger& ALedger, const TSay& ASay)
{
    ASay(QStringLiteral("Writing %1 bytes at %2").arg(AImage.bytes.size()).arg(Hex32(AImage.start)));
    const quint32 end = AImage.start + quint32(AImage.bytes.size());
    int shownTenths = 0;
    for (quint32 address = AImage.start; address < end;) {
        // Blocks end on 128-byte boundaries: the chip programs a whole block at once.
        const quint32 blockEnd = std::min<quint32>(end, (address / BlockSize + 1) * BlockSize);
        const QByteArray block = AImage.bytes.mid(int(address - AImage.start), int(blockEnd - address));
        if (!WriteBlock(AClient, address, block, AsPort, ALedger, ASay))
            return false;
        ALedger.Verified(blockEnd);
        address = blockEnd;
        const qint64 done = qint64(blockEnd - AImage.start);
        const int tenths = int(done * 10 / AImage.bytes.size());
        if (tenths > shownTenths) {
            shownTenths = tenths;
            ASay(QStringLiteral("Written and verified %1 of %2 bytes (%3%)")
                     .arg(done)
                     .arg(AImage.bytes.size())
                     .arg(done * 100 / AImage.bytes.size()));
        }
    }
    return true;
}

bool Start(TStm8BootClient& AClient, std::optional<quint32> ARunFrom, const TSay& ASay)
{
    using namespace LoaderLines;
    if (!ARunFrom) {
        ASay(QStringLiteral("The new firmware is written and verified; the target stays in its boot loader"));
        return true;
    }
    const TStm8BootClient::TeOutcome outcome = AClient.Go(*ARunFrom);
    if (outcome == TStm8BootClient::boDone) {
        ASay(QStringLiteral("%1 from %2").arg(QLatin1String(Running), Hex32(*ARunFrom)));
        return true;
    }
    ASay(QStringLiteral("The new firmware is written and verified, %1: %2 from %3; power-cycle the module")
             .arg(QLatin1String(NotStarted),
                  outcome == TStm8BootClient::boRefused || outcome == TStm8BootClient::boFrameNack
                      ? QStringLiteral("the target refused to run it")
                      : QStringLiteral("the target did not confirm running it"),
                  Hex32(*ARunFrom)));
    return false;
}

} // namespace

bool DownloadThroughStm8BootLoader(IBootLink& ALink, const QString& AsPort, const TrLoaderTarget& ATarget,
                                   const TrFirmwareImage& AImage, const TrLoaderOptions& AOptions,
                                   const std::function<void(const QString&)>& ASay)
{
    using namespace LoaderLines;
    const int timeoutMs = std::max(AOptions.timeoutMs, 100);
    TStm8BootClient client(ALink, timeoutMs, Tries, ASay);
    ASay(QStringLiteral("Connecting to the STM8 boot loader on %1 (%2 baud)").arg(AsPort).arg(AOptions.baud));
    if (!client.Sync()) {
        ASay(QStringLiteral(
                 "%1 on %2: no boot loader answered the sync byte; nothing was erased or written: the "
                 "old firmware is intact")
                 .arg(QLatin1String(NoResponse), AsPort));
        return false;
    }
    const QString intact = QStringLiteral("nothing was erased or written: the old firmware is intact");
    TStm8BootClient::TrBootInfo info{};
    const TStm8BootClient::TeOutcome got = client.Get(&info);
    if (got == TStm8BootClient::boRefused) {
        ASay(Line(UnknownDevice, QStringLiteral("the boot loader refuses Get; ") + intact));
        return false;
    }
    if (got != TStm8BootClient::boDone) {
        ASay(LostLine(got, QStringLiteral("Get"), AsPort, intact));
        return false;
    }
    if (!IsStm8BootLoader(info, ATarget, ASay) || !FlashIsReadable(client, ATarget, AsPort, ASay))
        return false;
    TFlashLedger ledger(AImage.start, int(AImage.bytes.size()));
    if (!Erase(client, AImage, ATarget, AsPort, ledger, ASay) ||
        !WriteImage(client, AImage, AsPort, ledger, ASay))
        return false;
    return Start(client, AOptions.runAddress, ASay);
}
