#pragma once

#include "uLogSink.h"
#include "uLogTypes.h"

#include <QMutex>
#include <QObject>
#include <QString>

// Writes coloured, time-stamped lines into one log box. Several controllers may share a box, each
// with its own head settings and "who" text. A controller belongs to the box it writes to (it is the
// box's child) unless its creator deletes it first; keep it in a QPointer when the box may go first.
// AddLine may be called from any thread.
class TRichEditCtrl : public QObject
{
    Q_OBJECT
public:
    TRichEditCtrl(TLogSink* edit, const QString& whois);

    // The one writer: an optional head line, then asMd + asMsg in the look of aLineType.
    void AddLine(const QString& asMsg, TeLineType aLineType, const QString& asWhois, THexAscType aHat,
                 const QString& asMd);

    void AddTx(const QString& sStr, THexAscType aHat, const QString& asMd = QString());
    void AddRxOk(const QString& sStr, THexAscType aHat, const QString& asMd = QString());
    void AddWarn(const QString& sStr, const QString& aTmpWhois = QString(), const QString& asMd = QString());
    void AddHint(const QString& sStr, const QString& aTmpWhois = QString(), const QString& asMd = QString());
    void AddOk(const QString& sStr, const QString& aTmpWhois = QString(), const QString& asMd = QString());

    TsetHeadType HeadFilter() const;
    void SetHeadFilter(TsetHeadType filter);
    int HeadFontSize() const;
    void SetHeadFontSize(int size);
    int MsgFontSize() const;
    void SetMsgFontSize(int size);
    QString Whois() const;
    void SetWhois(const QString& whois);
    THexAscType DataHexAscType() const;
    void SetDataHexAscType(THexAscType type);

    // The head line for one call, as AddLine builds it; empty when the head is switched off or bare.
    static QString BuildHead(TsetHeadType filter, TeLineType aLineType, const QString& asWhois,
                             THexAscType aHat);

private:
    void AddMessage(const QString& sStr, TeLineType aLineType, const QString& aTmpWhois, const QString& asMd);

    TLogSink* edit;
    mutable QMutex lock;
    TsetHeadType headFilter = InitialHeadFilter;
    int headFontSize = 8;
    int msgFontSize = 24;
    QString whois;
    THexAscType dataHexAscType = haHex;
};
