#pragma once

#include "uAnswerTimer.h"
#include "uReplyGatherer.h"

#include <QtGlobal>
#include <optional>

// A transport's running state of its dialogue with one device: when the device is due its next
// step, how long it takes to answer, the reply still coming in, and answers it still owes for an
// order that is done (one for each re-send of it).
struct TDeviceDialogue
{
    // When the device's head order is next stepped (re-sent, timed out, or reported); none while it
    // waits for the next tick of the queue.
    std::optional<qint64> DueMs;
    // First transmission of the head order.
    qint64 FirstSentMs = 0;
    // Steps at which the order was not sent again because part of its reply had come.
    int iAwaitedSteps = 0;
    // Answers still expected for an order that is done; the next order waits for them, or for one
    // quiet re-send interval.
    int iOwedAnswers = 0;
    TAnswerTimer AnswerTimer;
    TReplyGatherer Gatherer;
};
