#include "uParseImpl.h"
#include "uTRX.h"

#include <algorithm>
#include <utility>

// Bringing a line that is in doubt back in step (see TDeviceDialogue).

void TTrx::NoticeInterruption(TDevice& ADev)
{
    TDeviceDialogue& dialogue = ADev.Dialogue();
    if (!dialogue.InFlight)
        return;
    const TOrderQueue& queue = ADev.Queue();
    if (!queue.empty() && queue.front() == dialogue.InFlight && queue.front()->OrderStatus() == osWaitResult)
        return;
    // The order was taken off the queue, or re-armed, while it waited for its answer.
    dialogue.InFlight = nullptr;
    EnterDoubt(ADev, QStringLiteral("an order was withdrawn while it waited for its answer"));
}

void TTrx::TextAnswerOwed(TDevice& ADev, const QString& AsText)
{
    if (HoldsDevice(&ADev))
        EnterDoubt(ADev, QStringLiteral("no answer to %1").arg(OneLine(AsText)));
}

void TTrx::EnterDoubt(TDevice& ADev, const QString& AsWhy, const QString& AsWord, int AiAnswers)
{
    TDeviceDialogue& dialogue = ADev.Dialogue();
    dialogue.iOwedAnswers = 0;
    dialogue.sOwedWord.clear();
    if (!AsWord.isEmpty())
        dialogue.OutstandingByWord[AsWord.toUpper()] += AiAnswers;
    if (!dialogue.bInDoubt)
        NoteDialogue(&ADev, QStringLiteral("Out of step: %1").arg(AsWhy));
    dialogue.bInDoubt = true;
}

const QStringList& TTrx::ProbeWords()
{
    static const QStringList words{"VER", "NID",  "WMODE", "RSNUM", "TMODE", "SLOT", "PMODE",
                                   "WTM", "UART", "SPD",   "CH",    "ADDR",  "FEC",  "PWR"};
    return words;
}

void TTrx::SendProbe(TDevice& ADev)
{
    TDeviceDialogue& dialogue = ADev.Dialogue();
    // A word with no answer owed, and not the word of the answer that came last (a copy of it may
    // still come): its answer can only be this transmission's.
    const QStringList& words = ProbeWords();
    const auto word = std::find_if(words.begin(), words.end(), [&dialogue](const QString& AsWord) {
        return dialogue.OutstandingByWord.value(AsWord) == 0 && AsWord != dialogue.sLastNamedWord;
    });
    if (word == words.end()) {
        dialogue.iProbeSends = 0;
        dialogue.bUnreachable = true;
        NoteDialogue(&ADev,
                     QStringLiteral("No word left to ask that cannot be mistaken: nothing more is sent"));
        StepDevice(ADev);
        return;
    }
    if (++dialogue.iProbeSends == 1)
        dialogue.ProbeFirstSentMs = Now();
    dialogue.bEarlierReplyComing |= !OneLine(dialogue.Gatherer.Pending()).isEmpty();
    dialogue.sProbeWord = *word;
    dialogue.OutstandingByWord[*word] += 1;
    Transmit(ADev, TQueryOrder::EncodeToSend(*word));
}

void TTrx::StepProbe(TDevice& ADev)
{
    TDeviceDialogue& dialogue = ADev.Dialogue();
    dialogue.AnswerTimer.BackOff();
    if (dialogue.iProbeSends <= FiReSendNum) {
        SendProbe(ADev);
        return;
    }
    dialogue.iProbeSends = 0;
    dialogue.bUnreachable = true;
    NoteDialogue(&ADev, QStringLiteral("No answer to AT+%1: nothing more is sent").arg(dialogue.sProbeWord));
    StepDevice(ADev);
}

void TTrx::TakeProbeReply(TDevice& ADev, const QString& AsReply)
{
    TDeviceDialogue& dialogue = ADev.Dialogue();
    const QString named = WordNamedByReply(AsReply).toUpper();
    const QString reply = OneLine(AsReply);
    // A reply begun before the probe went out is an earlier one's, whatever it names; so is any
    // other word's. (A word once asked stays spent until the line is in step: a module may send
    // an answer twice.)
    if (std::exchange(dialogue.bEarlierReplyComing, false) || !SameWord(named, dialogue.sProbeWord) ||
        !reply.endsWith(QLatin1String("OK"), Qt::CaseInsensitive)) {
        NoteDialogue(&ADev, QStringLiteral("Discarded while out of step: %1").arg(reply));
        return;
    }
    // The module handles one line at a time: with the answer to the last thing sent, every
    // earlier answer has come or is lost.
    const int sends = std::exchange(dialogue.iProbeSends, 0);
    dialogue.bInDoubt = false;
    dialogue.OutstandingByWord.clear();
    dialogue.bEarlierReplyComing = false;
    dialogue.DueMs.reset();
    NoteDialogue(&ADev, QStringLiteral("Back in step"));
    if (sends == 1)
        dialogue.AnswerTimer.AddSample(Now() - dialogue.ProbeFirstSentMs);
    StepDevice(ADev);
}
