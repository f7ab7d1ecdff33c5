#pragma once

#include "uParamProfile.h"

#include <QString>
#include <QStringList>

// Parameter profiles as the parameter panel takes and gives them.

// The values the profile file gives the panel, unit variables counted as for the first module of a
// batch; the problems found, empty when there are none.
QStringList ProfileForPanel(const QString& AsFileName, TParamValues& AShown);
// Why the panel's values cannot be saved as a profile: a value its word does not take, or no
// value at all; empty when they can.
QStringList ProfileSaveProblems(const TParamValues& AValues);
// The problems as a list of bulleted lines.
QString ProblemList(const QStringList& AProblems);
