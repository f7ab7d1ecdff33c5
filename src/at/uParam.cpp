/*
 * Stores the default, queried and changed value of each parameter and moves a whole set of them as
 * comma text. The index picks the slot, and the set applies the same index to its items in list
 * order. Items must be added before values are written, because writing creates none.
 */
#include "uParam.h"

#include "uDelimitedText.h"

#include <algorithm>

QString TOdrParam::GetParamValue(int AIndex) const
{
    switch (AIndex) {
    case pvQueried:
        return FsParamQueried;
    case pvChanged:
        return FsParamChanged;
    default:
        return FsParamDef;
    }
}

void TOdrParam::SetParamValue(int AIndex, const QString& AValue)
{
    switch (AIndex) {
    case pvDef:
        FsParamDef = AValue;
        break;
    case pvQueried:
        FsParamQueried = AValue;
        break;
    case pvChanged:
        FsParamChanged = AValue;
        break;
    default:
        break;
    }
}

TOdrParam* TOdrParams::Add()
{
    FItems.push_back(std::make_unique<TOdrParam>());
    return FItems.back().get();
}

QString TOdrParams::GetParamsValue(int AIndex) const
{
    if (FItems.empty())
        return QString();
    QStringList values;
    for (const auto& item : FItems)
        values << item->GetParamValue(AIndex);
    return ComposeCommaText(values);
}

void TOdrParams::SetParamsValue(int AIndex, const QString& AsText)
{
    if (FItems.empty())
        return;
    // With three items, "1,2" stores 1, 2 and an empty text, since value() answers an empty string
    // past the end; "1,2,3,4" loses the 4.
    const QStringList values = SplitDelimitedText(AsText, u',', true, QChar(u'"'));
    for (qsizetype i = 0; i < qsizetype(FItems.size()); ++i)
        FItems[i]->SetParamValue(AIndex, values.value(i));
}

bool TOdrParams::bIsParamsChanged() const
{
    return std::any_of(FItems.begin(), FItems.end(), [](const auto& item) { return item->bIsChanged(); });
}
