#pragma once

#include "uRenovaStatus.h"

#include <QString>
#include <vector>

// What the window does for one row of the loader-output table that a line matched.
struct TrLoaderReaction
{
    QString sLog; // the log entry; empty for none
    TeStatus eStatus;
    bool bAnswerEmptyLine; // write an empty line to the loader's input
};

// Every row whose text the complete output line contains (case-sensitive), in table order; a line
// may match several rows.
std::vector<TrLoaderReaction> LoaderLineReactions(const QString& AsLine);
