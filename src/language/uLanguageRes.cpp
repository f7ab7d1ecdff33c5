#include "uLanguageRes.h"

#include "uChineseTexts.h"
#include "uTextCatalogue.h"

#include <QHash>

namespace {

// Each declared text with its Chinese, in the order of the Chinese table; a text the table lacks
// follows, in English, so the file still carries it.
QList<TLanguageResEntry> Entries()
{
    QHash<QString, QString> english;
    for (const TResString& text : DeclaredTexts())
        english.insert(QString::fromUtf8(text.name), QString::fromUtf8(text.english));
    QList<TLanguageResEntry> entries;
    for (const TChineseText& text : ChineseTexts()) {
        const QString name = QString::fromUtf8(text.name);
        const auto found = english.constFind(name);
        if (found == english.cend())
            continue;
        entries.append({name, *found, QString::fromUtf8(text.chinese)});
        english.erase(found);
    }
    for (const TResString& text : DeclaredTexts())
        if (english.contains(QString::fromUtf8(text.name)))
            entries.append({QString::fromUtf8(text.name), QString::fromUtf8(text.english),
                            QString::fromUtf8(text.english)});
    return entries;
}

} // namespace

const QList<TLanguageResEntry>& LanguageResTable()
{
    static const QList<TLanguageResEntry> table = EveryLanguageRes().mid(0, BuiltInTextCount);
    return table;
}

const QList<TLanguageResEntry>& EveryLanguageRes()
{
    static const QList<TLanguageResEntry> table = Entries();
    return table;
}
