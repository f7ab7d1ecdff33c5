#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// A broken promise of the code under test is a finding: say which, then crash so libFuzzer keeps the
// input.
#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n", __FILE__, __LINE__, #condition);        \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

// The fuzzer's bytes without a copy.
inline QByteArray FuzzBytes(const uint8_t* AData, size_t ASize)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(AData), qsizetype(ASize));
}

// Several inputs in one: the pieces between NUL bytes, so a seed stays readable text.
inline QList<QByteArray> FuzzPieces(const QByteArray& AData)
{
    return AData.split('\0');
}

// The bytes as UTF-16 code units (a trailing odd byte is dropped), copied so that they are aligned.
inline QString FuzzUtf16(const QByteArray& AData)
{
    QString text(AData.size() / 2, Qt::Uninitialized);
    std::memcpy(text.data(), AData.constData(), size_t(text.size()) * 2);
    return text;
}
