#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// The thirteen parameters of one simulated module, with the checks a module applies to a set.
// A set only changes the pending values, which queries already report; a restart makes them the
// applied values, the ones kept in the state file. No I/O here: text in, text out.
class TModuleState
{
public:
    using TValues = QMap<QString, QString>;

    // The parameter words in the order the module lists them.
    static const QStringList& Words();
    static bool IsWord(const QString& AsWord) { return Words().contains(AsWord); }
    static TValues FactoryValues();
    // The value as the module stores it (keywords and hex digits in upper case, numbers without
    // leading zeros); nothing when the module refuses the value or does not know the word.
    static std::optional<QString> Canonical(const QString& AsWord, const QString& AsValue);

    TModuleState()
        : FApplied(FactoryValues())
        , FPending(FApplied)
    {}
    explicit TModuleState(const TValues& AApplied);

    QString Value(const QString& AsWord) const { return FPending.value(AsWord); }
    const TValues& Pending() const { return FPending; }
    const TValues& Applied() const { return FApplied; }

    // False, and nothing changes, for an unknown word or a refused value.
    bool Set(const QString& AsWord, const QString& AsValue);
    // Pending values become the applied ones; true when an applied value changed.
    bool ApplyPending();
    // Factory values, applied at once; true when an applied value changed.
    bool RestoreFactory();

    // The state file: a comment line, then one WORD=value line per parameter, in word order.
    QString ToText() const;
    // Reads what ToText wrote. Unknown words, comments and blank lines are skipped; a missing word
    // or a refused value keeps the factory value. Problems are described in *AErrors.
    static TModuleState FromText(const QString& AsText, QStringList* AErrors = nullptr);

private:
    TValues FApplied;
    TValues FPending;
};
