#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// One data record of an Intel hex file, at its full address.
struct TrHexRecord
{
    quint32 address;
    QByteArray data;
};

// The data records of an Intel hex text in file order, with the extended segment (02) and extended
// linear (04) address records applied; start address records (03, 05) are read and left aside.
// Every line must be a well-formed record with its checksum, and the text must end with an
// end-of-file record (01); otherwise nothing, with *AError naming the line and the fault. Lines may
// end in LF or CR LF; empty lines are skipped.
std::optional<QList<TrHexRecord>> ReadIntelHex(const QByteArray& AText, QString* AError);
