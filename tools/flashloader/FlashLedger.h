#pragma once

#include <QString>
#include <QtGlobal>

// What a run has done to the module's flash so far, so that a run that stops says what is left:
// the span erased, and how much of the new image, from its start, is written and verified.
class TFlashLedger
{
public:
    TFlashLedger(quint32 AImageStart, int AiImageSize);

    void Erased(quint32 AStart, quint32 AEnd);
    void Verified(quint32 AEnd);
    // Said after a failure: what the module holds now.
    QString State() const;

private:
    quint32 FImageStart;
    int FiImageSize;
    quint32 FErasedStart = 0;
    quint32 FErasedEnd = 0;
    quint32 FVerifiedEnd;
};
