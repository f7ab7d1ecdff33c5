/*
 * Reads, writes and applies parameter profiles, which are texts of WORD=value lines whose values
 * may hold unit variables such as {n+1}. Reading keeps the variables and tries each value for unit
 * 0; ParamValuesForUnit() later expands and checks them again for the actual unit. Both go through
 * UnitValue(), so they apply the same rules. Problems are collected in lists, so one run can
 * report several.
 */
#include "uParamProfile.h"

#include "uParamRules.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <optional>

namespace {

// The value with its unit variables replaced for module AiUnit, or nothing with *AsError set.
std::optional<QString> ExpandUnitVariables(const QString& AsValue, int AiUnit, QString* AsError)
{
    static const QRegularExpression variable(QStringLiteral("\\{([^{}]*)\\}"));
    // At most nine digits are accepted, so the offset fits and the 64-bit sum below cannot
    // overflow.
    static const QRegularExpression unit(QStringLiteral("^n(?:([+-])([0-9]{1,9}))?$"));
    QString result;
    qsizetype done = 0;
    for (const QRegularExpressionMatch& found : variable.globalMatch(AsValue)) {
        const QRegularExpressionMatch term = unit.match(found.captured(1));
        if (!term.hasMatch()) {
            *AsError =
                QStringLiteral("unknown unit variable \"%1\": use {n}, {n+K} or {n-K}").arg(found.captured());
            return std::nullopt;
        }
        // For unit 4, "dev-{n+1}" becomes "dev-5"; a plain {n} has no sign group and gives 4. The
        // result may be negative: {n-3} for unit 0 gives -3.
        qint64 number = AiUnit;
        if (term.hasCaptured(1))
            number += (term.captured(1) == QLatin1String("-") ? -1 : 1) * term.captured(2).toLongLong();
        result += AsValue.mid(done, found.capturedStart() - done) + QString::number(number);
        done = found.capturedEnd();
    }
    result += AsValue.mid(done);
    // The inserted numbers hold no braces, so one left over comes from the value's own text, as in
    // "a{n".
    if (result.contains(QLatin1Char('{')) || result.contains(QLatin1Char('}'))) {
        *AsError = QStringLiteral("unmatched brace in \"%1\"").arg(AsValue);
        return std::nullopt;
    }
    return result;
}

// The value module AiUnit gets, checked, or nothing with *AsError set.
std::optional<QString> UnitValue(const QString& AsWord, const QString& AsValue, int AiUnit, QString* AsError)
{
    const auto expanded = ExpandUnitVariables(AsValue, AiUnit, AsError);
    if (!expanded)
        return std::nullopt;
    QString why;
    const auto value = CheckParamValue(AsWord, *expanded, &why);
    // The message shows the expanded value, since that is what was checked. Both texts go into one
    // arg() call, so a "%1" inside them is not taken for a placeholder.
    if (!value)
        *AsError = QStringLiteral("%1, not \"%2\"").arg(why, *expanded);
    return value;
}

} // namespace

QString TProfileError::Text() const
{
    return iLine > 0 ? QStringLiteral("line %1: %2").arg(iLine).arg(sMessage) : sMessage;
}

bool ReadParamProfile(const QString& AsText, TParamValues& AValues, QList<TProfileError>& AErrors)
{
    AValues.clear();
    QMap<QString, int> lineOf;
    // AErrors may already hold entries from the caller, so success is judged by what this call
    // adds.
    const int errorsBefore = int(AErrors.size());
    QStringList lines = AsText.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.first().startsWith(QChar(0xFEFF)))
        lines.first().remove(0, 1);
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A line starting with "=" has no word and is refused like one without "=". Later signs
        // belong to the value: "WORD=a=b" gives "a=b".
        if (equals <= 0) {
            AErrors.append({lineNo, QStringLiteral("expected WORD=value, not \"%1\"").arg(line)});
            continue;
        }
        const QString word = line.left(equals).trimmed().toUpper();
        const QString value = line.mid(equals + 1).trimmed();
        if (!IsParamWord(word)) {
            QString why;
            // Called for its explanation alone; the result is not needed, as the word is already
            // known to be refused.
            CheckParamValue(word, value, &why);
            AErrors.append({lineNo, why});
            continue;
        }
        // The first value stays in force, and the message points back to its line.
        if (lineOf.contains(word)) {
            AErrors.append(
                {lineNo, QStringLiteral("%1 given twice (first on line %2)").arg(word).arg(lineOf[word])});
            continue;
        }
        lineOf[word] = lineNo;
        QString error;
        // Unit 0 stands for the units not known yet. Passing here does not promise that a higher
        // unit passes, since {n} may grow beyond a parameter's range.
        if (!UnitValue(word, value, 0, &error))
            AErrors.append({lineNo, error});
        // The text is stored with its variables unexpanded, and also when the check above failed,
        // so AValues is meant for use after a true result.
        AValues[word] = value;
    }
    return int(AErrors.size()) == errorsBefore;
}

bool LoadParamProfile(const QString& AsFileName, TParamValues& AValues, QList<TProfileError>& AErrors)
{
    AValues.clear();
    QFile file(AsFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        AErrors.append(
            {0, QStringLiteral("cannot read profile \"%1\": %2").arg(AsFileName, file.errorString())});
        return false;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The conversion to QString runs the decoder, so hasError() has to be asked afterwards.
    const QString text = decoder(file.readAll());
    if (decoder.hasError()) {
        AErrors.append({0, QStringLiteral("profile \"%1\" is no UTF-8 text").arg(AsFileName)});
        return false;
    }
    return ReadParamProfile(text, AValues, AErrors);
}

QString ParamProfileText(const TParamValues& AValues)
{
    QString text = QStringLiteral("# Tarvo parameter profile: one WORD=value line per parameter\n");
    // The order comes from ParamWords(), so the same values give the same text. Words outside that
    // list are left out; SaveParamProfile() refuses them beforehand.
    for (const QString& word : ParamWords())
        if (AValues.contains(word))
            text += word + QLatin1Char('=') + AValues[word] + QLatin1Char('\n');
    return text;
}

bool SaveParamProfile(const QString& AsFileName, const TParamValues& AValues, QString* AsError)
{
    // Everything is checked before the file is opened, so a refused profile leaves an existing
    // file alone. A line break has to be refused because reading would take the rest of the value
    // as a line of its own.
    for (auto it = AValues.begin(); it != AValues.end(); ++it) {
        QString problem;
        if (!IsParamWord(it.key()))
            CheckParamValue(it.key(), it.value(), &problem);
        else if (it.value().contains(QLatin1Char('\n')) || it.value().contains(QLatin1Char('\r')))
            problem = QStringLiteral("the value of %1 holds a line break").arg(it.key());
        if (!problem.isEmpty()) {
            if (AsError)
                *AsError = problem;
            return false;
        }
    }
    QSaveFile file(AsFileName);
    // The old file is replaced by commit(), which is reached after a successful open and write.
    if (file.open(QIODevice::WriteOnly) && file.write(ParamProfileText(AValues).toUtf8()) >= 0 &&
        file.commit())
        return true;
    if (AsError)
        *AsError = QStringLiteral("cannot write profile \"%1\": %2").arg(AsFileName, file.errorString());
    return false;
}

bool ParamValuesForUnit(const TParamValues& AValues, int AiUnit, TParamValues& AResult, QStringList& AErrors)
{
    // AResult is cleared first and so must not be the same object as AValues.
    AResult.clear();
    bool ok = true;
    for (auto it = AValues.begin(); it != AValues.end(); ++it) {
        QString error;
        if (const auto value = UnitValue(it.key(), it.value(), AiUnit, &error)) {
            AResult[it.key()] = *value;
        } else {
            // The loop goes on after a failure to gather further errors; AResult then lacks the
            // failed words, and false tells the caller that it is incomplete.
            AErrors << error;
            ok = false;
        }
    }
    return ok;
}
