#pragma once

#include "uPluginKitGlobal.h"

#include <QString>
#include <QStringList>
#include <vector>

// The text kinds a parameter can declare. Both hold a QString here; the kind tells the receiver
// which kind the sender meant, as the message contract fixes it per parameter.
enum TQParamType
{
    ptUtf8String,
    ptUnicodeString
};

class TARVO_PLUGINKIT_EXPORT TQParam
{
public:
    TQParam(const QString& AsName, TQParamType AType, const QString& AsValue);

    QString Name() const { return FsName; }
    TQParamType ParamType() const { return FType; }
    QString AsString() const { return FsValue; }

private:
    QString FsName;
    TQParamType FType;
    QString FsValue;
};

// An ordered list of named, typed parameters; names need not be unique and may be empty.
class TARVO_PLUGINKIT_EXPORT TQParams
{
public:
    TQParams() = default;
    // One unnamed ptUnicodeString parameter per value, in order.
    static TQParams FromValues(const QStringList& AValues);

    TQParam& Add(const QString& AsName, TQParamType AType, const QString& AsValue);
    int Count() const { return static_cast<int>(FItems.size()); }
    // nullptr outside the list, so a short message is read as missing values rather than a crash.
    const TQParam* Item(int AIndex) const;
    // The first parameter of that name (exact), or nullptr.
    const TQParam* ByName(const QString& AsName) const;
    // The value of parameter AIndex, empty when there is none.
    QString StringAt(int AIndex) const;

private:
    std::vector<TQParam> FItems;
};
