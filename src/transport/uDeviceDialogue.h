#pragma once

#include "uAnswerTimer.h"
#include "uReplyGatherer.h"

#include <QHash>
#include <QString>
#include <QtGlobal>
#include <optional>

class TOrder;

// A transport's running state of its dialogue with one device: when the device is due its next
// step, how long it takes to answer, the reply still coming in, and whether every answer the
// device owes is accounted for.
//
// The line is in step while every answer owed to an order has arrived, been absorbed, or is owed
// in a known number by a known kind (one for each re-send of an order that is done). It is in
// doubt once an order ended without its own answer (a time-out, a reply cut short, an order taken
// off the queue while it waited): any answer may still come. A bare "OK" or "ERR" is charged to an
// order only while the line is in step; a line in doubt is brought back in step by a probe, a query
// whose answer names its word, before its next order is sent.
struct TDeviceDialogue
{
    // When the device's head order (or the probe) is next stepped: re-sent, timed out, or
    // reported; none while it waits for the next tick of the queue.
    std::optional<qint64> DueMs;
    // The order transmitted and not yet answered, compared only: the queue may drop it meanwhile.
    const TOrder* InFlight = nullptr;
    // The word its answers name (a query's), and how often it went out.
    QString sInFlightWord;
    int iInFlightSends = 0;
    // First transmission of the head order.
    qint64 FirstSentMs = 0;
    // Steps at which the order was not sent again because part of its reply had come, or because
    // it must never be sent twice.
    int iAwaitedSteps = 0;
    // Answers still expected for an order that is done; the next order waits for them, or for one
    // quiet re-send wait, after which the line is in doubt.
    int iOwedAnswers = 0;
    // The word those answers name ("+WORD:..."); empty when they are a bare OK or ERR.
    QString sOwedWord;
    bool bInDoubt = false;
    // While in doubt: for each word, how many answers naming it may still come (a probe's word
    // counts from its transmission on). A probe is sent with a word none are owed for, so its answer
    // is its own; a module handles one line at a time, so once it is in, every earlier answer is in
    // or lost.
    QHash<QString, int> OutstandingByWord;
    // The word the last reply named (upper case), empty for a bare one.
    QString sLastNamedWord;
    // Transmissions of the probe while the line is brought back in step; 0 otherwise.
    int iProbeSends = 0;
    QString sProbeWord;
    // Part of a reply had come when the probe went out: the reply it completes is not the probe's.
    bool bEarlierReplyComing = false;
    qint64 ProbeFirstSentMs = 0;
    // The probe found no answer: nothing is sent to the device until it is heard from again.
    bool bUnreachable = false;
    TAnswerTimer AnswerTimer;
    TReplyGatherer Gatherer;
};
