/*
 * Simulates the module as a chain of clock events. Hear loses or collects text and cuts it into
 * lines, Handle queues each line behind the one being worked on, and when its time comes Execute
 * changes the state and Send schedules the answer's pieces for delivery. The times busyUntil,
 * wireFreeAt and deafUntil keep lines, answers and restarts in order. All chance comes from one
 * seeded generator, so adding, removing or reordering a draw changes what a seed does.
 */
#include "ScriptedModule.h"

#include <algorithm>

namespace {

const QString EscapeText = QStringLiteral("+++");
// The same letter is the module's answer to "+++" and the sender's next step, so it occurs both as
// an answer and as an order.
const QString EntryText = QStringLiteral("a");

bool IsStateOrder(const QString& AsLine)
{
    static const QStringList orders{"AT+Z", "AT+RELD", "AT+ENTM", EntryText};
    return orders.contains(AsLine, Qt::CaseInsensitive);
}

} // namespace

ScriptedModule::ScriptedModule(VirtualClock& AClock, quint64 ASeed, TDeliver ADeliver, TMode AMode)
    : clock(AClock)
    , random(ASeed)
    , deliver(std::move(ADeliver))
    , mode(AMode)
{
    values = {{"CH", "5"}, {"PWR", "20"}, {"ADDR", "1"}, {"VER", "V1.0.2"}};
}

// Draws a profile from the caller's generator; the same generator state gives the same profile.
// refuseRestartPercent is not drawn and stays 0, so a test that wants refused restarts sets it
// itself.
ScriptedModule::Faults ScriptedModule::RandomFaults(std::mt19937_64& ARandom)
{
    const auto pick = [&ARandom](int AiFrom, int AiTo) {
        return AiFrom + int(ARandom() % quint64(AiTo - AiFrom + 1));
    };
    Faults f;
    switch (pick(0, 3)) {
    case 0: // answers in time
        f.maxDelayMs = pick(0, 600);
        break;
    case 1: // slower than the interval
        f.minDelayMs = pick(800, 2000);
        f.maxDelayMs = f.minDelayMs + pick(0, 1500);
        break;
    case 2: // a module in wake-up power mode
        f.minDelayMs = pick(3000, 6000);
        // pick needs its first bound no greater than its second; the minimum of at most 6000 keeps
        // that true here.
        f.maxDelayMs = pick(f.minDelayMs, 10000);
        break;
    default: // anything up to 10 s
        f.maxDelayMs = 10000;
        break;
    }
    // The outer pick decides whether the fault occurs at all: about one profile in four loses
    // orders, at a rate of 1 to 25 percent.
    f.dropOrderPercent = pick(0, 3) == 0 ? pick(1, 25) : 0;
    f.dropAnswerPercent = pick(0, 3) == 0 ? pick(1, 25) : 0;
    f.duplicatePercent = pick(0, 2) == 0 ? pick(10, 60) : 0;
    f.splitPercent = pick(0, 1) == 0 ? pick(20, 100) : 0;
    f.maxPieceGapMs = pick(0, 3) == 0 ? 3000 : 400;
    f.echoPercent = pick(0, 4) == 0 ? 100 : 0;
    f.bootMs = pick(0, 5000);
    f.silentFromMs = pick(0, 9) == 0 ? pick(0, 120000) : -1;
    return f;
}

const QHash<QString, QString>& ScriptedModule::EveryWordValues()
{
    static const QHash<QString, QString> every{{"WMODE", "TRANS"},
                                               {"RSNUM", "0"},
                                               {"TMODE", "0"},
                                               {"SLOT", "1000"},
                                               {"PMODE", "RUN"},
                                               {"WTM", "1000"},
                                               {"UART", "115200,8,1,NONE,NFC"},
                                               {"SPD", "5"},
                                               {"CH", "5"},
                                               {"ADDR", "1"},
                                               {"FEC", "ON"},
                                               {"PWR", "20"},
                                               {"VER", "V1.0.2"},
                                               {"NID", "00000001"}};
    return every;
}

// Only words with a range here can be set: CH=83 is taken, CH=84 and CH=x are not, and a word such
// as WMODE is refused even when the module holds a value for it.
bool ScriptedModule::Accepts(const QString& AsWord, const QString& AsValue)
{
    bool number = false;
    const int value = AsValue.toInt(&number);
    if (!number)
        return false;
    if (AsWord == "CH")
        return value >= 0 && value <= 83;
    if (AsWord == "PWR")
        return value >= 10 && value <= 30;
    if (AsWord == "ADDR")
        return value >= 0 && value <= 65535;
    return false;
}

void ScriptedModule::Hear(const QString& AsText)
{
    const qint64 now = clock.NowMs();
    // Text that arrives while the module is deaf or silent is lost whole: it enters neither the
    // buffer nor the history.
    if (now < deafUntil || (faults.silentFromMs >= 0 && now >= faults.silentFromMs))
        return;
    if (Percent() < faults.dropOrderPercent)
        return;
    // The handshake's texts have no line end; they count when they come alone.
    if (mode == TMode::WithConfigMode && heard.isEmpty() && (AsText == EscapeText || AsText == EntryText)) {
        Handle(AsText);
        return;
    }
    // A line may come in parts: "AT+C" and then "H\r\n" are handled as the one line "AT+CH".
    heard += AsText;
    qsizetype end;
    while ((end = heard.indexOf(u'\n')) >= 0) {
        const QString line = heard.left(end).trimmed();
        heard.remove(0, end + 1);
        if (!line.isEmpty())
            Handle(line);
    }
    // A remainder without a line end would also keep "+++" from being recognised, since the
    // handshake needs an empty buffer; past 256 characters it is dropped.
    if (heard.size() > 256)
        heard.clear();
}

void ScriptedModule::Handle(const QString& AsLine)
{
    // Work starts when the previous line is done. With delays of 600 and 50 ms, a line heard at
    // 100 is done at 700, and one heard at 200 starts at 700 and is done at 750.
    const qint64 start = std::max(clock.NowMs(), busyUntil);
    busyUntil = start + Between(faults.minDelayMs, faults.maxDelayMs);
    history << Handled{clock.NowMs(), AsLine, false, QString()};
    NoteStateOrder(AsLine);
    // The event keeps an index, not a reference, because history may grow and move its entries
    // before the event runs.
    const int index = int(history.size()) - 1;
    // The line takes effect, and its answer leaves, once the module is done with it.
    clock.At(busyUntil, [this, index] {
        // Checked again at completion: a line heard before the silence but due after it is neither
        // carried out nor answered.
        if (faults.silentFromMs >= 0 && clock.NowMs() >= faults.silentFromMs)
            return;
        Handled& handled = history[index];
        handled.answer = Execute(handled.line, handled.applied);
        // A bare OK or ERR sent twice could be anybody's; only an answer naming its word is.
        const bool named = handled.answer.contains(u'+');
        const bool handshake = handled.line == EscapeText || handled.line == EntryText;
        if (faults.echoPercent > 0 && Percent() < faults.echoPercent && !handshake &&
            !handled.answer.isEmpty())
            handled.answer.prepend(handled.line + "\r\n");
        // Losing the answer does not undo the order: applied stays as Execute set it, and
        // answerDelivered stays false.
        if (!handled.answer.isEmpty() && Percent() >= faults.dropAnswerPercent)
            Send(index, handled.answer, named);
        if (handled.applied && handled.line.compare("AT+Z", Qt::CaseInsensitive) == 0) {
            ++restarts;
            // Booting starts once the answer has left the wire: with wireFreeAt at 900 and a boot
            // of 2000 ms, the module is deaf until 2900.
            deafUntil = std::max(clock.NowMs(), wireFreeAt) + faults.bootMs;
            // It boots in transparent mode.
            config = false;
            escaped = false;
        }
    });
}

// Called when a line is heard, before it is carried out, so a repeat counts even if the first
// order is still pending. Orders lost in Hear never get here.
void ScriptedModule::NoteStateOrder(const QString& AsLine)
{
    if (AsLine == EscapeText) {
        // A new "+++" makes another "a" legitimate, but leaves the other state orders on record.
        stateOrdersSinceChange.removeAll(EntryText);
        return;
    }
    if (!IsStateOrder(AsLine))
        return;
    if (stateOrdersSinceChange.contains(AsLine, Qt::CaseInsensitive) && repeated.isEmpty())
        repeated = AsLine;
    stateOrdersSinceChange << AsLine;
}

QString ScriptedModule::ExecuteInTransparentMode(const QString& AsLine, bool& AApplied)
{
    if (AsLine == EscapeText) {
        escaped = true;
        return EntryText;
    }
    // Only an "a" that follows "+++" with no other line between them enters config mode; otherwise
    // it falls through and clears escaped.
    if (AsLine == EntryText && escaped) {
        escaped = false;
        config = true;
        AApplied = true;
        // A config mode entered again may be left, or ended by a restart, again.
        stateOrdersSinceChange = QStringList{EntryText};
        return QStringLiteral("+OK");
    }
    // Anything else goes out over the air.
    escaped = false;
    return QString();
}

QString ScriptedModule::Execute(const QString& AsLine, bool& AApplied)
{
    AApplied = false;
    if (!InConfigMode())
        return ExecuteInTransparentMode(AsLine, AApplied);
    // In config mode "+++" and "a" are no AT text; it waits for a line.
    if (AsLine == EscapeText || AsLine == EntryText)
        return QString();
    const QString upper = AsLine.toUpper();
    if (!upper.startsWith("AT+"))
        return "\r\nERR:-1\r\n";
    const qsizetype equals = upper.indexOf(u'=');
    // For "AT+CH=7" equals is 5, so two characters from position 3 give "CH"; without an equals
    // sign the length -1 takes the rest of the line.
    const QString word = upper.mid(3, equals < 0 ? -1 : equals - 3);
    if (equals < 0) {
        if (word == "Z") {
            // A refused restart leaves applied false, so Handle neither counts it nor goes deaf.
            if (faults.refuseRestartPercent > 0 && Percent() < faults.refuseRestartPercent)
                return "\r\nERR:-4\r\n";
            AApplied = true;
            return "\r\nOK\r\n";
        }
        if (word == "ENTM" && mode == TMode::WithConfigMode) {
            AApplied = true;
            config = false;
            return "\r\nOK\r\n";
        }
        if (!values.contains(word))
            return "\r\nERR:-1\r\n";
        return QStringLiteral("\r\n+%1:%2\r\nOK\r\n").arg(word, values[word]);
    }
    // Cut from the line as sent, not from its upper-case copy.
    const QString value = AsLine.mid(equals + 1);
    if (!Accepts(word, value))
        return "\r\nERR:-4\r\n";
    values[word] = value;
    AApplied = true;
    return "\r\nOK\r\n";
}

void ScriptedModule::Send(int AiHandled, const QString& AsAnswer, bool AbNamed)
{
    QStringList copies{AsAnswer};
    if (AbNamed && Percent() < faults.duplicatePercent)
        copies << AsAnswer;
    // Starting no earlier than wireFreeAt keeps the pieces of two answers from mixing.
    qint64 at = std::max(clock.NowMs(), wireFreeAt);
    for (const QString& copy : copies) {
        QList<qsizetype> cuts;
        if (copy.size() > 1 && Percent() < faults.splitPercent)
            for (int i = int(Between(1, 3)); i > 0; --i)
                cuts << Between(1, copy.size() - 1);
        std::sort(cuts.begin(), cuts.end());
        cuts << copy.size();
        qsizetype from = 0;
        for (const qsizetype cut : cuts) {
            // Cuts may coincide: for a text of 10 characters, cuts 4, 4 and 10 give the pieces 0
            // to 4 and 4 to 10, and the repeated cut is skipped.
            if (cut <= from)
                continue;
            const QString piece = copy.mid(from, cut - from);
            clock.At(at, [this, piece, AiHandled] {
                // Set with the first piece, and before deliver, so that code reacting to the piece
                // already finds it.
                history[AiHandled].answerDelivered = true;
                deliver(piece);
            });
            from = cut;
            at += Between(0, faults.maxPieceGapMs);
        }
    }
    wireFreeAt = at;
}
