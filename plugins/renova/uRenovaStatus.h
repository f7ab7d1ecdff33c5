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
    sFail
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
        return resSuccess;
    case sFail:
        return resFail;
    case sNoStart:
        break;
    }
    return resStart;
}
