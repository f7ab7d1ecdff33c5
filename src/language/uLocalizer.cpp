/*
 * Holds the languages read from a language file and answers texts from the active one. Reload
 * fills the list and leaves English active, so Activate has to follow it; Activate completes the
 * chosen language and rebuilds activeTexts, the hash both Text overloads search before falling
 * back to English. Save writes the list back, including entries that activation added.
 */
#include "uLocalizer.h"

#include "uLanguageRes.h"
#include "uLocaleNames.h"
#include "uResString.h"
#include "uUnshownRes.h"

#include <QFile>

namespace {

const QString& EnglishDefault(const QString& AName)
{
    static const QHash<QString, QString> defaults = [] {
        QHash<QString, QString> texts;
        for (const TLanguageResEntry& entry : EveryLanguageRes())
            texts.insert(entry.name, entry.english);
        return texts;
    }();
    // Static because the function returns a reference; an unknown name yields this null string.
    static const QString none;
    const auto found = defaults.constFind(AName);
    return found == defaults.cend() ? none : *found;
}

} // namespace

TLocalizer::TLocalizer(QString AFileName, QObject* parent)
    : QObject(parent)
    , fileName(std::move(AFileName))
{
    // The lookup captures this, so the destructor has to remove it before the object is gone.
    SetResStringLookup([this](const TResString& ARes) { return Text(ARes); });
}

TLocalizer::~TLocalizer()
{
    SetResStringLookup({});
}

int TLocalizer::LocaleOf(int AIndex) const
{
    if (AIndex < 0 || AIndex >= languages.size())
        return 0;
    // A name with more digits than an int can hold also gives 0.
    return languages.at(AIndex).name.toInt();
}

int TLocalizer::IndexOfLocale(int ALocaleId) const
{
    if (ALocaleId < 0)
        return -1;
    for (int i = 0; i < languages.size(); ++i)
        if (LocaleOf(i) == ALocaleId)
            return i;
    return -1;
}

bool TLocalizer::Reload()
{
    // Dropping the active language shows the English defaults until the next one is applied.
    if (activeIndex >= 0) {
        // Reset before the list changes, so no listener is answered from a language about to be
        // replaced.
        activeIndex = -1;
        ApplyActive();
    }
    TLanguageFileContent content = ReadLanguageFile(fileName);
    for (const QString& warning : std::as_const(content.warnings))
        emit Warning(warning);
    lastReadFailed = !content.fileRead;
    if (!content.fileRead) {
        emit Warning(tr("The language file could not be read; English is shown."));
        return false;
    }
    languages.clear();
    foreignSections.clear();
    // With [2052], [Foo], [1033], the defaults, then [Bar], Foo is stored at 1 and Bar at
    // AfterDefaults. The defaults' own entries are dropped, as Save writes them from the built-in
    // table.
    bool afterDefaults = false;
    for (TLanguageSection& section : content.sections) {
        if (section.name == LanguageCustomSection)
            afterDefaults = true;
        else if (section.foreign)
            foreignSections.append(
                {afterDefaults ? AfterDefaults : int(languages.size()), std::move(section)});
        else
            languages.append(std::move(section));
    }
    return true;
}

void TLocalizer::Activate(int AIndex)
{
    activeIndex = AIndex >= 0 && AIndex < languages.size() ? AIndex : -1;
    // Must precede ApplyActive, which copies the entries into the lookup hash.
    CompleteActive();
    ApplyActive();
}

// Only missing names are added, at the end; an entry with an empty text counts as present and
// stays empty.
void TLocalizer::CompleteActive()
{
    if (activeIndex < 0)
        return;
    TLanguageSection& active = languages[activeIndex];
    QSet<QString> present;
    for (const TLanguageEntry& entry : std::as_const(active.entries))
        present.insert(entry.name);
    for (const TLanguageResEntry& res : EveryLanguageRes()) {
        if (present.contains(res.name))
            continue;
        // The built-in value credits the English text's translator, so a language without this
        // entry gets its own display name instead, Chinese included.
        const bool translator = res.name == QLatin1String(resTranslator.name);
        const bool chinese = LocaleOf(activeIndex) == ChineseLocaleId;
        active.entries.append({res.name, translator ? LocaleDisplayName(LocaleOf(activeIndex))
                                         : chinese  ? res.chinese
                                                    : res.english});
    }
}

void TLocalizer::ApplyActive()
{
    // The hash is rebuilt before either signal, because listeners ask for texts at once. If a name
    // occurs twice, the later entry wins.
    activeTexts.clear();
    if (activeIndex >= 0)
        for (const TLanguageEntry& entry : std::as_const(languages.at(activeIndex).entries))
            activeTexts.insert(entry.name, entry.text);
    emit TranslationChanged();
    emit TResStringChanges::Instance().TranslationChanged();
}

QString TLocalizer::Text(const QString& AName) const
{
    const auto translated = activeTexts.constFind(AName);
    return translated == activeTexts.cend() ? EnglishDefault(AName) : *translated;
}

QString TLocalizer::Text(const TResString& ARes) const
{
    const auto translated = activeTexts.constFind(QString::fromUtf8(ARes.name));
    // Falls back to the English carried by ARes itself, so no table search is needed.
    return translated == activeTexts.cend() ? QString::fromUtf8(ARes.english) : *translated;
}

bool TLocalizer::Save() const
{
    // A missing file also counts as a failed read, but there is nothing to lose then, so it is
    // created.
    if (lastReadFailed && QFile::exists(fileName))
        return false;
    // Sections that are no language go back where they stood among the languages.
    QList<TLanguageSection> sections;
    const auto addForeign = [this, &sections](int position) {
        for (const auto& [at, section] : foreignSections)
            if (at == position)
                sections.append(section);
    };
    for (int i = 0; i < languages.size(); ++i) {
        addForeign(i);
        sections.append(languages.at(i));
    }
    // Sections behind the last language have a position the loop never reaches.
    addForeign(int(languages.size()));
    TLanguageSection english{LanguageCustomSection, {}};
    for (const TLanguageResEntry& res : EveryLanguageRes())
        english.entries.append({res.name, res.english});
    sections.append(english);
    addForeign(AfterDefaults);
    return WriteLanguageFile(fileName, sections);
}
