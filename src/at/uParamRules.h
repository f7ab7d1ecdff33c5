#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The twelve words that make up a module's parameter set, in TCmd order: every parameter word but
// the data key, which is never read or written.
const QStringList& ParamWords();
// The serial speeds a module's UART takes, slowest first.
const QStringList& ModuleBaudRates();
// Exact comparison: parameter words are upper case.
bool IsParamWord(const QString& AsWord);

// AsValue in the form the module keeps it (keywords in upper case, numbers without leading zeros),
// or nothing, with *AsWhy telling what the word takes. The ranges are the ones the parameter panel
// shows in its captions and hints.
std::optional<QString> CheckParamValue(const QString& AsWord, const QString& AsValue, QString* AsWhy);
