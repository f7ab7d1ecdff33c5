#pragma once

#include "uLanguageFile.h"

#include <QHash>
#include <QObject>
#include <QPair>

struct TResString;

// The languages of the language file and the one that is active. While it lives, resource strings
// answer in the active language, falling back to their English defaults.
class TARVO_LANGUAGE_EXPORT TLocalizer : public QObject
{
    Q_OBJECT
public:
    explicit TLocalizer(QString AFileName, QObject* parent = nullptr);
    ~TLocalizer() override;

    const QString& FileName() const { return fileName; }
    // The language sections of the file, in file order.
    const QList<TLanguageSection>& Languages() const { return languages; }
    int LocaleOf(int AIndex) const;
    // -1 while English (no translation) is active.
    int ActiveIndex() const { return activeIndex; }
    int ActiveLocale() const { return LocaleOf(activeIndex); }
    // The first language whose locale is ALocaleId, or -1.
    int IndexOfLocale(int ALocaleId) const;

    // Drops the languages in memory and reads the file again. A file that cannot be read keeps the
    // languages in memory, so the next Save still has them, and reports why; English is active then.
    bool Reload();
    // Makes language AIndex active (-1: English), first completing it with an entry for every
    // resource string it lacks; listeners hear of the change.
    void Activate(int AIndex);
    // The text of a resource string in the active language.
    QString Text(const QString& AName) const;
    QString Text(const TResString& ARes) const;

    // Writes every language and the English defaults, replacing the file. A file that exists but
    // could not be read is left alone, so its content is never lost.
    bool Save() const;

signals:
    void TranslationChanged();
    void Warning(const QString& AText);

private:
    void CompleteActive();
    void ApplyActive();

    QString fileName;
    QList<TLanguageSection> languages;
    // Sections that are no language, each with the number of languages read before it, or
    // AfterDefaults when it followed the English defaults.
    static constexpr int AfterDefaults = -1;
    QList<QPair<int, TLanguageSection>> foreignSections;
    int activeIndex = -1;
    bool lastReadFailed = false;
    // The active language's texts by resource-string name.
    QHash<QString, QString> activeTexts;
};
