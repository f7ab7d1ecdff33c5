/*
 * Builds parameter lists and reads them by position or by name; a lookup that finds nothing gives
 * a null pointer or empty text.
 */
#include "uQParams.h"

TQParam::TQParam(const QString& AsName, TQParamType AType, const QString& AsValue)
    : FsName(AsName)
    , FType(AType)
    , FsValue(AsValue)
{}

TQParams TQParams::FromValues(const QStringList& AValues)
{
    TQParams params;
    for (const QString& value : AValues)
        params.Add(QString(), ptUnicodeString, value);
    return params;
}

// The returned reference is good until the next Add, which may move the items to new storage.
TQParam& TQParams::Add(const QString& AsName, TQParamType AType, const QString& AsValue)
{
    FItems.emplace_back(AsName, AType, AsValue);
    return FItems.back();
}

const TQParam* TQParams::Item(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        return nullptr;
    return &FItems[static_cast<size_t>(AIndex)];
}

const TQParam* TQParams::ByName(const QString& AsName) const
{
    for (const TQParam& param : FItems)
        if (param.Name() == AsName)
            return &param;
    return nullptr;
}

QString TQParams::StringAt(int AIndex) const
{
    const TQParam* param = Item(AIndex);
    return param ? param->AsString() : QString();
}
