/*
 * Keeps the erased span and the end of the verified part, and turns them into one sentence for a
 * run that stopped. Erased and Verified store just the values of their last call, so Verified has
 * to be given the end reached so far, not the length of a block.
 */
#include "FlashLedger.h"

namespace {

QString Span(quint32 AStart, quint32 AEnd)
{
    // AEnd lies one past the span: 0x8000 and 0x8400 give 0x00008000-0x000083ff.
    return QStringLiteral("0x%1-0x%2")
        .arg(AStart, 8, 16, QLatin1Char('0'))
        .arg(AEnd - 1, 8, 16, QLatin1Char('0'));
}

} // namespace

TFlashLedger::TFlashLedger(quint32 AImageStart, int AiImageSize)
    : FImageStart(AImageStart)
    , FiImageSize(AiImageSize)
    , FVerifiedEnd(AImageStart)
{}

void TFlashLedger::Erased(quint32 AStart, quint32 AEnd)
{
    FErasedStart = AStart;
    FErasedEnd = AEnd;
}

void TFlashLedger::Verified(quint32 AEnd)
{
    FVerifiedEnd = AEnd;
}

QString TFlashLedger::State() const
{
    if (FErasedEnd == FErasedStart)
        return QStringLiteral("nothing was erased or written: the old firmware is intact");
    const QString erased =
        QStringLiteral("the old firmware is erased at %1").arg(Span(FErasedStart, FErasedEnd));
    const QString image = Span(FImageStart, FImageStart + quint32(FiImageSize));
    // The constructor puts the verified end at the image start, so equality means no part was
    // confirmed.
    if (FVerifiedEnd == FImageStart)
        return erased + QStringLiteral(" and nothing of the new one (%1) is written: the module has no "
                                       "firmware until it is flashed again")
                            .arg(image);
    return erased + QStringLiteral(", of the new one (%1) only %2 is written and verified: the module has no "
                                   "working firmware until it is flashed again")
                        .arg(image, Span(FImageStart, FVerifiedEnd));
}
