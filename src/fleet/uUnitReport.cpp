#include "uUnitReport.h"

#include "uParamRules.h"

#include <QJsonArray>
#include <algorithm>

namespace {

QJsonObject ValuesJson(const TParamValues& AValues)
{
    QJsonObject object;
    for (auto it = AValues.begin(); it != AValues.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

QString Shown(const QString& AsValue)
{
    return AsValue.isEmpty() ? QStringLiteral("?") : AsValue;
}

} // namespace

QString TUnitReport::ResultText() const
{
    switch (Code) {
    case ecOk:
        return QStringLiteral("ok");
    case ecFailed:
        return QStringLiteral("failed");
    case ecUsage:
        return QStringLiteral("bad value");
    case ecNoLink:
        return QStringLiteral("no link");
    case ecNoAnswer:
        return QStringLiteral("no answer");
    case ecInterrupted:
    case ecTerminated:
        return QStringLiteral("interrupted");
    }
    return QString();
}

QList<TWordResult> TUnitReport::WordOutcomes() const
{
    QList<TWordResult> words;
    for (const QString& param : ParamWords()) {
        const auto done =
            std::find_if(Words.begin(), Words.end(), [&](const TWordResult& w) { return w.sWord == param; });
        if (done != Words.end())
            words << *done;
        else if (Wanted.contains(param))
            words << TWordResult{param, Before.value(param), Wanted[param], QStringLiteral("not sent")};
    }
    return words;
}

QJsonObject TUnitReport::ToJson() const
{
    QJsonArray words;
    for (const TWordResult& word : WordOutcomes())
        words.append(QJsonObject{
            {"word", word.sWord}, {"old", word.sOld}, {"new", word.sNew}, {"result", word.sResult}});
    return QJsonObject{{"unit", iUnit},
                       {"link", sLink},
                       {"mac", sMac},
                       {"version", sVersion},
                       {"node_id", sNodeId},
                       {"result", ResultText()},
                       {"error", sError},
                       {"written", words},
                       {"before", ValuesJson(Before)},
                       {"after", ValuesJson(After)}};
}

TProvisionRecord TUnitReport::ToRecord() const
{
    const QList<TWordResult> words = WordOutcomes();
    TProvisionRecord record = TProvisionRecord::Started(
        words.isEmpty() ? TProvisionRecord::KindRead : TProvisionRecord::KindConfig, QStringLiteral("tarvo"));
    record.sLink = sLink;
    record.sMac = sMac;
    record.sNodeId = sNodeId;
    record.sVersion = sVersion;
    record.sResult = ResultText();
    record.sError = sError;
    record.Before = Before;
    record.After = After;
    for (const TWordResult& word : words)
        record.Words.append({word.sWord, word.sOld, word.sNew, After.value(word.sWord), word.sResult});
    return record;
}

QStringList WordResultLines(const QList<TWordResult>& AWords)
{
    QStringList lines;
    for (const TWordResult& word : AWords)
        lines << QStringLiteral("%1 %2 -> %3 %4").arg(word.sWord, Shown(word.sOld), word.sNew, word.sResult);
    return lines;
}

QStringList ReportCsvHeader()
{
    QStringList header{"unit", "link", "mac", "version", "node_id", "result", "error", "written"};
    for (const QString& word : ParamWords())
        header << word + QStringLiteral(" before") << word + QStringLiteral(" after");
    return header;
}

QStringList TUnitReport::CsvRow() const
{
    QStringList written;
    for (const TWordResult& word : WordOutcomes())
        written << QStringLiteral("%1=%2 %3").arg(word.sWord, word.sNew, word.sResult);
    QStringList row{QString::number(iUnit),
                    sLink,
                    sMac,
                    sVersion,
                    sNodeId,
                    ResultText(),
                    sError,
                    written.join(QStringLiteral("; "))};
    for (const QString& word : ParamWords())
        row << Before.value(word) << After.value(word);
    return row;
}
