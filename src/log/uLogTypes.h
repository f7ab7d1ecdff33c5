#pragma once

#include <QtGlobal>

// What a log line carries. The first four line types are data, the last four are messages.
enum TeLineType
{
    ltTx,
    ltRxOk,
    ltRxErr,
    ltRxOther,
    ltHint,
    ltWarn,
    ltOk,
    ltCustom
};

// How data is rendered: a hex dump, text, or neither (a plain message).
enum THexAscType
{
    haHex,
    haAsc,
    haUnknow
};

// The parts a head line can have. htNull in a set switches the head line off altogether.
enum TeHeadType
{
    htNull,
    htLineType,
    htHexAscType,
    htWhois,
    htDate,
    htTime
};

// A set of head parts, stored as one byte: bit n for the element with ordinal n.
class TsetHeadType
{
public:
    constexpr TsetHeadType() = default;
    constexpr TsetHeadType(std::initializer_list<TeHeadType> parts)
    {
        for (TeHeadType part : parts)
            bits |= bit(part);
    }
    static constexpr TsetHeadType fromByte(quint8 value)
    {
        TsetHeadType set;
        set.bits = value;
        return set;
    }

    constexpr quint8 toByte() const { return bits; }
    constexpr bool contains(TeHeadType part) const { return (bits & bit(part)) != 0; }
    constexpr bool operator==(TsetHeadType other) const { return bits == other.bits; }

private:
    static constexpr quint8 bit(TeHeadType part) { return quint8(1u << unsigned(part)); }
    quint8 bits = 0;
};

// The head filter of the main log: line type, hex/text mark, who and time (byte value 46).
inline constexpr TsetHeadType DefaultHeadFilter{htLineType, htHexAscType, htWhois, htTime};

// The head filter a new controller starts with: line type, who and time (byte value 42).
inline constexpr TsetHeadType InitialHeadFilter{htLineType, htWhois, htTime};
