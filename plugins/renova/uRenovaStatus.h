#pragma once

#include "uRenovaRes.h"

// Where a flashing run stands; the window shows the matching text.
enum TeStatus
{
    sNoStart,
    sWait,
    sCommErr,
    sRetry,
    sSucceed,
    sFail,
    sNotStarted, // written and verified, but the module did not start it
    sUnsupported // a model the flash loader cannot flash; nothing was started
};

inline const TResString& StatusResString(TeStatus AeStatus)
{
    switch (AeStatus) {
    case sWait:
        return resPlsWait;
    case sCommErr:
        return resPortIsOccupied;
    case sRetry:
        return resRepower;
    case sSucceed:
        return resRenovaSuccess;
    case sFail:
        return resFail;
    case sNotStarted:
        return resNotStarted;
    case sUnsupported:
        return resUnsupported;
    case sNoStart:
        break;
    }
    return resStart;
}
