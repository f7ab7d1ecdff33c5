/*
 * Turns stm32flash's text into facts and user messages by searching its lines for known phrases.
 * OutputLines cuts raw text into the trimmed lines that the other functions take as a list, and
 * none of them keeps state between calls. Where several phrases could match, the order of the
 * checks decides, and output that fits none of them ends in a general message quoting the last
 * line.
 */
#include "Stm32FlashOutput.h"

#include "LoaderLines.h"

#include <QRegularExpression>

namespace {

// The first line that contains any of ATexts; empty when none does.
QString LineWith(const QStringList& ALines, std::initializer_list<const char*> ATexts)
{
    for (const QString& line : ALines) {
        for (const char* text : ATexts) {
            if (line.contains(QLatin1String(text)))
                return line;
        }
    }
    return QString();
}

// The address after "address 0x" in a line, as stm32flash writes it.
QString AddressIn(const QString& AsLine)
{
    // Without a match captured(1) is empty, and the message then names no address.
    static const QRegularExpression address(QStringLiteral("address (0x[0-9a-fA-F]+)"));
    return address.match(AsLine).captured(1);
}

QString LastLine(const QStringList& ALines)
{
    return ALines.isEmpty() ? QStringLiteral("no output") : ALines.last();
}

// Pads to eight digits: 0x8000 becomes 0x00008000.
QString Hex32(quint32 AValue)
{
    return QStringLiteral("0x%1").arg(AValue, 8, 16, QLatin1Char('0'));
}

} // namespace

std::optional<TrConnectedChip> ConnectedChip(const QStringList& ALines)
{
    // Group 1 is the hex ID and group 2 the optional name. The greedy .* runs to the last closing
    // bracket, so brackets inside the name stay in it: "Device ID : 0x0417 (A (B))" gives 0x417
    // and "A (B)".
    static const QRegularExpression id(
        QStringLiteral(R"(^Device ID\s*:\s*0x([0-9a-fA-F]+)\s*(?:\((.*)\))?)"));
    for (const QString& line : ALines) {
        const QRegularExpressionMatch match = id.match(line);
        if (match.hasMatch())
            return TrConnectedChip{quint16(match.captured(1).toUInt(nullptr, 16)), match.captured(2)};
    }
    return std::nullopt;
}

QString ConnectionFailureLine(const QStringList& ALines, const QString& AsPort)
{
    using namespace LoaderLines;
    if (!LineWith(ALines, {"Failed to open port", "Cannot handle device", "Failed to send init"}).isEmpty())
        return QStringLiteral("%1 %2: stm32flash cannot use it").arg(QLatin1String(PortUnusable), AsPort);
    if (!LineWith(ALines, {"Failed to init device, timeout"}).isEmpty())
        return QStringLiteral("%1 on %2: no boot loader answered the sync byte")
            .arg(QLatin1String(NoResponse), AsPort);
    const QString unknown = LineWith(ALines, {"Unknown/unsupported device"});
    if (!unknown.isEmpty())
        return QStringLiteral("%1 stm32flash does not know the chip that answered (%2)")
            .arg(QLatin1String(UnknownDevice), unknown);
    // Reached when no known phrase was found; LastLine supplies "no output" for an empty list.
    return QStringLiteral("%1 (stm32flash: %2)").arg(QLatin1String(ResetDevice), LastLine(ALines));
}

TrDownloadVerdict DownloadVerdict(const QStringList& ALines, int AiExitCode, bool AbVerify,
                                  std::optional<quint32> ARunFrom, quint32 AFlashStart)
{
    using namespace LoaderLines;
    // Failure messages are looked for before the start line and the exit code, so one of them
    // anywhere in the output outranks both.
    if (!LineWith(ALines, {"Failed to erase memory", "Mass erase", "Erase failed", "Can't initiate chip"})
             .isEmpty())
        return {false, QStringLiteral("Erasing failed: %1").arg(QLatin1String(ReadProtected))};
    const QString notWritten = LineWith(ALines, {"Failed to write memory"});
    if (!notWritten.isEmpty())
        return {false, QStringLiteral("Writing failed at %1: %2")
                           .arg(AddressIn(notWritten), QLatin1String(WriteProtected))};
    const QString mismatch = LineWith(ALines, {"Failed to verify"});
    if (!mismatch.isEmpty())
        return {false, QStringLiteral("Verification failed at %1: %2")
                           .arg(AddressIn(mismatch), QLatin1String(WriteProtected))};
    const QString notRead = LineWith(ALines, {"Failed to read memory"});
    if (!notRead.isEmpty())
        return {false, QStringLiteral("Reading back failed at %1: %2")
                           .arg(AddressIn(notRead), QLatin1String(ReadProtected))};

    // With a run address the ending of this line decides, not the exit code. When the line is
    // missing, started is empty, neither ending fits, and the general failure below is returned.
    const QString started = LineWith(ALines, {"Starting execution at address"});
    if (ARunFrom && started.endsWith(QLatin1String("done.")))
        return {true, QStringLiteral("%1 from %2").arg(QLatin1String(Running), Hex32(*ARunFrom))};
    // The firmware is already in flash here, yet the verdict is a failure because it does not run.
    // The advised address is printed without a prefix, 0x08000000 as 08000000.
    if (ARunFrom && started.endsWith(QLatin1String("failed.")))
        return {false,
                QStringLiteral("The new firmware is written%1, %2: the target refused to run it from "
                               "%3; power-cycle the module, or use run address %4")
                    .arg(AbVerify ? QStringLiteral(" and verified") : QString(), QLatin1String(NotStarted),
                         Hex32(*ARunFrom), QStringLiteral("%1").arg(AFlashStart, 8, 16, QLatin1Char('0')))};
    // Without a run address there is no start line to judge by, so the exit code decides; a
    // nonzero one falls through to the general failure.
    if (!ARunFrom && AiExitCode == 0)
        return {true, QStringLiteral("The new firmware is written; the target stays in its boot loader")};
    return {false, QStringLiteral("%1 (stm32flash: %2)").arg(QLatin1String(ResetDevice), LastLine(ALines))};
}

QStringList OutputLines(const QString& AsText)
{
    QStringList lines;
    // A CR LF pair leaves an empty piece between its two characters, which the check below drops:
    // "a\r\nb" gives "a" and "b".
    for (const QString& piece : AsText.split(QRegularExpression(QStringLiteral("[\r\n]")))) {
        const QString line = piece.trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}
