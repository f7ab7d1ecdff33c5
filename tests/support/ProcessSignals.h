#pragma once

#include <QtGlobal>

// Whether the process has a handler of its own for ASignal in place: until then the signal would end
// it instead of asking it to close.
bool Catches(qint64 APid, int ASignal);
