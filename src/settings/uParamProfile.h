#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// A parameter profile: the values modules are to be given, one WORD=value line each, in UTF-8.
// Lines beginning with '#' or ';' are comments and blank lines are skipped; a word is one of the
// twelve parameter words, in either case. A value may count up from module to module: {n} stands
// for the module's number in a batch, counting from 0, and {n+K} or {n-K} for that number plus or
// minus K, so ADDR={n+100} gives the modules the addresses 100, 101, 102 and so on.

// Parameter word (upper case) -> value as written, unit variables included.
using TParamValues = QMap<QString, QString>;

struct TProfileError
{
    int iLine = 0; // 0 when the problem is the file as a whole
    QString sMessage;

    // "line 3: CH must be a whole number from 0 to 127", or the bare message for line 0.
    QString Text() const;
};

// Reads profile text into AValues (emptied first). False, with every problem found, when a line is
// no WORD=value line, names no parameter word or a word twice, or holds a value the word does not
// take (a value with unit variables is checked as the first module of a batch gets it).
bool ReadParamProfile(const QString& AsText, TParamValues& AValues, QList<TProfileError>& AErrors);
bool LoadParamProfile(const QString& AsFileName, TParamValues& AValues, QList<TProfileError>& AErrors);

// Profile text: a comment line, then the values in parameter word order.
QString ParamProfileText(const TParamValues& AValues);
// False, with *AsError telling why, for a word that is no parameter word, a value with a line break,
// or a file that cannot be written; an existing file is replaced only by a complete new one.
bool SaveParamProfile(const QString& AsFileName, const TParamValues& AValues, QString* AsError);

// The values module AiUnit of a batch gets: unit variables replaced, each value checked and in the
// form the module keeps it. False, with the problems in AErrors, when a value does not suit it.
bool ParamValuesForUnit(const TParamValues& AValues, int AiUnit, TParamValues& AResult, QStringList& AErrors);
