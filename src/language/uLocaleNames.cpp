/*
 * Maps Windows locale ids to Qt locales and back through one constant table, and builds display
 * names from its rows. FindId serves the two functions that start from an id, while LocaleIdOf
 * scans the table itself because it also needs the nearest row. Row order therefore matters: it
 * decides which territory stands for a language when a locale has no exact row. The table is
 * read-only, so there is no shared state and no call order to respect.
 */
#include "uLocaleNames.h"

#include <array>

namespace {

struct TLocaleId
{
    int id;
    QLocale::Language language;
    QLocale::Territory territory;
};

// The ids of the languages a technician is likely to add; the first entry of a language is the one
// chosen for a locale whose territory has no id of its own.
constexpr std::array<TLocaleId, 48> LocaleIds{{
    {2052, QLocale::Chinese, QLocale::China},         {1028, QLocale::Chinese, QLocale::Taiwan},
    {3076, QLocale::Chinese, QLocale::HongKong},      {4100, QLocale::Chinese, QLocale::Singapore},
    {5124, QLocale::Chinese, QLocale::Macao},         {1033, QLocale::English, QLocale::UnitedStates},
    {2057, QLocale::English, QLocale::UnitedKingdom}, {3081, QLocale::English, QLocale::Australia},
    {4105, QLocale::English, QLocale::Canada},        {1031, QLocale::German, QLocale::Germany},
    {3079, QLocale::German, QLocale::Austria},        {2055, QLocale::German, QLocale::Switzerland},
    {1036, QLocale::French, QLocale::France},         {3084, QLocale::French, QLocale::Canada},
    {2060, QLocale::French, QLocale::Belgium},        {3082, QLocale::Spanish, QLocale::Spain},
    {2058, QLocale::Spanish, QLocale::Mexico},        {1046, QLocale::Portuguese, QLocale::Brazil},
    {2070, QLocale::Portuguese, QLocale::Portugal},   {1049, QLocale::Russian, QLocale::Russia},
    {1040, QLocale::Italian, QLocale::Italy},         {1041, QLocale::Japanese, QLocale::Japan},
    {1042, QLocale::Korean, QLocale::SouthKorea},     {1043, QLocale::Dutch, QLocale::Netherlands},
    {1045, QLocale::Polish, QLocale::Poland},         {1029, QLocale::Czech, QLocale::CzechRepublic},
    {1051, QLocale::Slovak, QLocale::Slovakia},       {1038, QLocale::Hungarian, QLocale::Hungary},
    {1048, QLocale::Romanian, QLocale::Romania},      {1026, QLocale::Bulgarian, QLocale::Bulgaria},
    {1058, QLocale::Ukrainian, QLocale::Ukraine},     {1032, QLocale::Greek, QLocale::Greece},
    {1055, QLocale::Turkish, QLocale::Turkey},        {1053, QLocale::Swedish, QLocale::Sweden},
    {1030, QLocale::Danish, QLocale::Denmark},        {1044, QLocale::NorwegianBokmal, QLocale::Norway},
    {1035, QLocale::Finnish, QLocale::Finland},       {1050, QLocale::Croatian, QLocale::Croatia},
    {1060, QLocale::Slovenian, QLocale::Slovenia},    {1061, QLocale::Estonian, QLocale::Estonia},
    {1062, QLocale::Latvian, QLocale::Latvia},        {1063, QLocale::Lithuanian, QLocale::Lithuania},
    {1037, QLocale::Hebrew, QLocale::Israel},         {1025, QLocale::Arabic, QLocale::SaudiArabia},
    {1054, QLocale::Thai, QLocale::Thailand},         {1066, QLocale::Vietnamese, QLocale::Vietnam},
    {1057, QLocale::Indonesian, QLocale::Indonesia},  {1081, QLocale::Hindi, QLocale::India},
}};

// A linear scan by id. The result points into the constant table, so it stays valid for the whole
// run and nobody owns it; callers must test it for null before reading a row.
const TLocaleId* FindId(int ALocaleId)
{
    for (const TLocaleId& entry : LocaleIds)
        if (entry.id == ALocaleId)
            return &entry;
    return nullptr;
}

} // namespace

QLocale LocaleOfId(int ALocaleId)
{
    const TLocaleId* entry = FindId(ALocaleId);
    // QLocale::c() is also what an id of 0 gives, since no row has that id.
    return entry ? QLocale(entry->language, entry->territory) : QLocale::c();
}

// Prefers the row with the same language and territory, then the first row of that language.
// French of Switzerland has no row, so it becomes 1036, the row for France; a language without
// rows gives 0.
int LocaleIdOf(const QLocale& ALocale)
{
    const TLocaleId* sameLanguage = nullptr;
    // The Taiwan row stands before those of Hong Kong and Macao. Without the two exclusions below,
    // a traditional-script Hong Kong locale would stop at Taiwan and return 1028 instead of 3076.
    for (const TLocaleId& entry : LocaleIds) {
        if (entry.language != ALocale.language())
            continue;
        // Traditional Chinese without a territory is written in Taiwan.
        if (entry.territory == ALocale.territory() ||
            (ALocale.language() == QLocale::Chinese && ALocale.script() == QLocale::TraditionalHanScript &&
             entry.territory == QLocale::Taiwan && ALocale.territory() != QLocale::HongKong &&
             ALocale.territory() != QLocale::Macao))
            return entry.id;
        // Only the first row of the language is remembered, so moving rows within a language
        // changes the fallback id.
        if (!sameLanguage)
            sameLanguage = &entry;
    }
    return sameLanguage ? sameLanguage->id : 0;
}

// Compares only the language of AUser, not the territory: an Austrian user reading id 1031 still
// gets the German names.
QString LocaleDisplayName(int ALocaleId, const QLocale& AUser)
{
    const TLocaleId* entry = FindId(ALocaleId);
    if (!entry)
        return QStringLiteral("<unknown>");
    // Qt names a locale only in English and in its own language.
    if (AUser.language() == entry->language) {
        const QLocale locale(entry->language, entry->territory);
        return QStringLiteral("%1 (%2)").arg(locale.nativeLanguageName(), locale.nativeTerritoryName());
    }
    // From here the name is in English, for example "German (Germany)" for 1031.
    QString qualifier = QLocale::territoryToString(entry->territory);
    if (entry->language == QLocale::Chinese) {
        // Chinese rows differ by script as well as by territory, so the script goes in front: 1028
        // becomes "Chinese (Traditional, Taiwan)". A new Chinese row counts as traditional unless
        // its territory is added to this test.
        const bool simplified = entry->territory == QLocale::China || entry->territory == QLocale::Singapore;
        qualifier =
            (simplified ? QStringLiteral("Simplified, ") : QStringLiteral("Traditional, ")) + qualifier;
    }
    return QStringLiteral("%1 (%2)").arg(QLocale::languageToString(entry->language), qualifier);
}

int SystemDefaultLanguageId()
{
    // The fallback of LocaleIdOf applies here too: a system set to German of Luxembourg gives
    // 1031.
    return LocaleIdOf(QLocale::system());
}
