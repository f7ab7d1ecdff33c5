#pragma once

#include <QString>
#include <memory>
#include <vector>

// Index of the value slots shared by one accessor pair; any other index reads the default and
// writes nothing.
enum TParamValueIndex
{
    pvDef = -1,
    pvQueried = 0,
    pvChanged = 1
};

// One parameter of an AT command: its description for a parameter grid and its three values.
class TOdrParam
{
public:
    QString sParamOwnCmd() const { return FsParamOwnCmd; }
    void SetsParamOwnCmd(const QString& AValue) { FsParamOwnCmd = AValue; }
    QString sParamType() const { return FsParamType; }
    void SetsParamType(const QString& AValue) { FsParamType = AValue; }
    QString sParamName() const { return FsParamName; }
    void SetsParamName(const QString& AValue) { FsParamName = AValue; }
    QString sParamCaption() const { return FsParamCaption; }
    void SetsParamCaption(const QString& AValue) { FsParamCaption = AValue; }
    QString sParamCaptionEn() const { return FsParamCaptionEn; }
    void SetsParamCaptionEn(const QString& AValue) { FsParamCaptionEn = AValue; }
    QString sParamHint() const { return FsParamHint; }
    void SetsParamHint(const QString& AValue) { FsParamHint = AValue; }
    QString sParamOptional() const { return FsParamOptional; }
    void SetsParamOptional(const QString& AValue) { FsParamOptional = AValue; }

    QString GetParamValue(int AIndex) const;
    void SetParamValue(int AIndex, const QString& AValue);

    QString sParamDef() const { return GetParamValue(pvDef); }
    void SetsParamDef(const QString& AValue) { SetParamValue(pvDef, AValue); }
    QString sParamQueried() const { return GetParamValue(pvQueried); }
    void SetsParamQueried(const QString& AValue) { SetParamValue(pvQueried, AValue); }
    QString sParamChanged() const { return GetParamValue(pvChanged); }
    void SetsParamChanged(const QString& AValue) { SetParamValue(pvChanged, AValue); }

    // The user chose a value other than the one read from the device (exact comparison).
    bool bIsChanged() const { return FsParamQueried != FsParamChanged; }

private:
    QString FsParamOwnCmd;
    QString FsParamType;
    QString FsParamName;
    QString FsParamCaption;
    QString FsParamCaptionEn;
    QString FsParamHint;
    QString FsParamOptional;
    QString FsParamDef;
    QString FsParamQueried;
    QString FsParamChanged;
};

// The parameters of one query or set order. The whole value text of the last query lives in
// sParamsQueried; the per-item values move as comma text (the part after "=" in a set command).
class TOdrParams
{
public:
    TOdrParams() = default;
    TOdrParams(const TOdrParams&) = delete;
    TOdrParams& operator=(const TOdrParams&) = delete;

    TOdrParam* Add();
    int Count() const { return static_cast<int>(FItems.size()); }
    // Throws std::out_of_range for an index outside the list.
    TOdrParam* Items(int AIndex) const { return FItems.at(AIndex).get(); }

    QString sParamsQueried() const { return FsParamsQueried; }
    void SetsParamsQueried(const QString& AValue) { FsParamsQueried = AValue; }

    // The items' values at AIndex as comma text; writing splits at commas only, honouring quotes,
    // gives missing values the empty text and drops surplus ones.
    QString GetParamsValue(int AIndex) const;
    void SetParamsValue(int AIndex, const QString& AsText);

    QString sParamsDef() const { return GetParamsValue(pvDef); }
    void SetsParamsDef(const QString& AsText) { SetParamsValue(pvDef, AsText); }
    QString sParamsChanged() const { return GetParamsValue(pvChanged); }
    void SetsParamsChanged(const QString& AsText) { SetParamsValue(pvChanged, AsText); }

    bool bIsParamsChanged() const;

private:
    std::vector<std::unique_ptr<TOdrParam>> FItems;
    QString FsParamsQueried;
};
