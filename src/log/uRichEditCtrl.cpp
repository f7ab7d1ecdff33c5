/*
 * Turns calls such as AddTx or AddWarn into styled log entries and passes them to a sink. The
 * public shortcuts choose a line type and a "who" text and all end in AddLine, which drops or
 * builds the entry and writes it. A mutex guards the settings, so they can be changed while other
 * threads log; a change affects later lines only. Because that mutex is not recursive, code that
 * already holds it must not call the getters or setters.
 */
#include "uRichEditCtrl.h"

#include "uSwitches.h"

#include <QDateTime>

namespace {

struct LineLook
{
    const char* headText;
    QColor color; // invalid: the platform's window-text colour
    bool bold;
};

// Indexed by the enum's ordinal, so the rows must follow the order of TeLineType, and a new type
// needs a row at the same place.
const LineLook& lookOf(TeLineType type)
{
    static const LineLook looks[] = {
        {"Tx ->", QColor(0, 0, 255), false},  // ltTx
        {"Rx <-", QColor(0, 128, 0), false},  // ltRxOk
        {"Rx <-", QColor(255, 0, 0), true},   // ltRxErr
        {"Rx <-", QColor(), true},            // ltRxOther
        {"Hint", QColor(), true},             // ltHint
        {"Warn", QColor(255, 0, 0), true},    // ltWarn
        {"Success", QColor(0, 128, 0), true}, // ltOk
        {"Custom", QColor(), true},           // ltCustom
    };
    return looks[type];
}

QString hexAscHeadText(THexAscType type)
{
    switch (type) {
    case haHex:
        return QStringLiteral("[Hex]");
    case haAsc:
        return QStringLiteral("[Asc]");
    case haUnknow:
        // A plain message gets no mark in its head.
        break;
    }
    return QString();
}

bool isDataLine(TeLineType type)
{
    return type == ltTx || type == ltRxOk || type == ltRxErr || type == ltRxOther;
}

} // namespace

TRichEditCtrl::TRichEditCtrl(TLogSink* edit, const QString& whois)
    : QObject(edit)
    , edit(edit)
    , whois(whois)
{}

// The parts come in a fixed order whatever the filter. With line type, who and time set, a sent
// line from "A" gives ">[Tx ->][A][14:03:07:125]". It uses no members, so it needs no lock.
QString TRichEditCtrl::BuildHead(TsetHeadType filter, TeLineType aLineType, const QString& asWhois,
                                 THexAscType aHat)
{
    if (filter.contains(htNull))
        return QString();
    QString head = QStringLiteral(">");
    if (filter.contains(htLineType))
        head += QLatin1Char('[') + QLatin1String(lookOf(aLineType).headText) + QLatin1Char(']');
    if (filter.contains(htWhois) && !asWhois.isEmpty())
        head += QLatin1Char('[') + asWhois + QLatin1Char(']');
    if (filter.contains(htDate))
        head += QDate::currentDate().toString(QStringLiteral("[yyyy-MM-dd]"));
    if (filter.contains(htTime))
        head += QTime::currentTime().toString(QStringLiteral("[hh:mm:ss:zzz]"));
    if (filter.contains(htHexAscType))
        head += hexAscHeadText(aHat);
    // Only ">" is left when no chosen part had text, for example a filter with just htHexAscType
    // and a haUnknow line; such a head is dropped.
    return head.size() > 1 ? head : QString();
}

void TRichEditCtrl::AddLine(const QString& asMsg, TeLineType aLineType, const QString& asWhois,
                            THexAscType aHat, const QString& asMd)
{
    // With gbShowStream off, the four data types are discarded while hints, warnings and other
    // messages still pass.
    if (!gbShowStream && isDataLine(aLineType))
        return;

    // Held until the sink has the entry, so lines of this controller reach the sink in the order
    // they took the lock. A sink must not call back into this controller's locked methods from
    // Write, or it would deadlock.
    QMutexLocker locker(&lock);
    TLogEntry entry;
    const QString head = BuildHead(headFilter, aLineType, asWhois, aHat);
    if (!head.isEmpty()) {
        entry.hasHead = true;
        entry.head = TLogText{head, QColor(), headFontSize, false};
    }
    const LineLook& look = lookOf(aLineType);
    entry.message = TLogText{asMd + asMsg, look.color, msgFontSize, look.bold};
    // A line that cannot be written is lost; logging never fails its caller.
    try {
        edit->Write(entry);
    } catch (...) {
    }
}

void TRichEditCtrl::AddTx(const QString& sStr, THexAscType aHat, const QString& asMd)
{
    // Whois() locks and unlocks before AddLine takes the same mutex. The prefix is joined here, so
    // AddLine gets an empty one.
    AddLine(asMd + sStr, ltTx, Whois(), aHat, QString());
}

void TRichEditCtrl::AddRxOk(const QString& sStr, THexAscType aHat, const QString& asMd)
{
    AddLine(asMd + sStr, ltRxOk, Whois(), aHat, QString());
}

void TRichEditCtrl::AddMessage(const QString& sStr, TeLineType aLineType, const QString& aTmpWhois,
                               const QString& asMd)
{
    // A temporary "who" replaces the stored one for this line only; an empty one means the stored
    // text.
    AddLine(asMd + sStr, aLineType, aTmpWhois.isEmpty() ? Whois() : aTmpWhois, haUnknow, QString());
}

void TRichEditCtrl::AddWarn(const QString& sStr, const QString& aTmpWhois, const QString& asMd)
{
    AddMessage(sStr, ltWarn, aTmpWhois, asMd);
}

void TRichEditCtrl::AddHint(const QString& sStr, const QString& aTmpWhois, const QString& asMd)
{
    AddMessage(sStr, ltHint, aTmpWhois, asMd);
}

void TRichEditCtrl::AddOk(const QString& sStr, const QString& aTmpWhois, const QString& asMd)
{
    AddMessage(sStr, ltOk, aTmpWhois, asMd);
}

TsetHeadType TRichEditCtrl::HeadFilter() const
{
    QMutexLocker locker(&lock);
    return headFilter;
}

void TRichEditCtrl::SetHeadFilter(TsetHeadType filter)
{
    QMutexLocker locker(&lock);
    headFilter = filter;
}

int TRichEditCtrl::HeadFontSize() const
{
    QMutexLocker locker(&lock);
    return headFontSize;
}

void TRichEditCtrl::SetHeadFontSize(int size)
{
    QMutexLocker locker(&lock);
    headFontSize = size;
}

int TRichEditCtrl::MsgFontSize() const
{
    QMutexLocker locker(&lock);
    return msgFontSize;
}

void TRichEditCtrl::SetMsgFontSize(int size)
{
    QMutexLocker locker(&lock);
    msgFontSize = size;
}

QString TRichEditCtrl::Whois() const
{
    QMutexLocker locker(&lock);
    return whois;
}

void TRichEditCtrl::SetWhois(const QString& value)
{
    QMutexLocker locker(&lock);
    whois = value;
}

THexAscType TRichEditCtrl::DataHexAscType() const
{
    QMutexLocker locker(&lock);
    // AddTx and AddRxOk take the type from their argument, not from this setting.
    return dataHexAscType;
}

void TRichEditCtrl::SetDataHexAscType(THexAscType type)
{
    QMutexLocker locker(&lock);
    dataHexAscType = type;
}
