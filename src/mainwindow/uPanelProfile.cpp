/*
 * Turns profile loading and checking into lists of readable problems, where an empty list means
 * success.
 */
#include "uPanelProfile.h"

#include "uMainRes.h"
#include "uParamRules.h"

QStringList ProfileForPanel(const QString& AsFileName, TParamValues& AShown)
{
    TParamValues values;
    QList<TProfileError> errors;
    QStringList problems;
    // When loading fails, AShown is left untouched.
    if (!LoadParamProfile(AsFileName, values, errors)) {
        for (const TProfileError& error : std::as_const(errors))
            problems << error.Text();
        return problems;
    }
    ParamValuesForUnit(values, 0, AShown, problems);
    return problems;
}

QStringList ProfileSaveProblems(const TParamValues& AValues)
{
    QStringList problems;
    for (auto value = AValues.cbegin(); value != AValues.cend(); ++value) {
        QString why;
        if (!CheckParamValue(value.key(), value.value(), &why))
            problems << value.key() + QStringLiteral(": ") + why;
    }
    // The loop reports nothing for an empty map, so that case adds its own problem.
    if (AValues.isEmpty())
        problems << GetResString(resProfileNothing);
    return problems;
}

QString ProblemList(const QStringList& AProblems)
{
    // The join puts bullets only between entries, so the first is added here; an empty list still
    // gives one bullet.
    return QStringLiteral("• ") + AProblems.join(QStringLiteral("\n• "));
}
