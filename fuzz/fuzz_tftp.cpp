// The TFTP server's side of a read: the first datagram is a request, judged the way the server's
// request port judges it; a granted read then takes every further datagram (or a time-out) from the
// client. Whatever the client sends, the transfer answers only with well-formed DATA, OACK or ERROR
// datagrams within its agreed block and window size, and says nothing once it has ended.
//
// Input: the file size in 64-byte steps, a flag byte, then records of a 2-byte big-endian length
// and that many bytes; a record of length 0 is a time-out.
#include "FuzzInput.h"
#include "uTftpTransfer.h"

#include <QBuffer>

namespace {

constexpr int MaxCalls = 2000;

QList<QByteArray> Records(const QByteArray& AData)
{
    QList<QByteArray> records;
    for (qsizetype at = 0; at + 2 <= AData.size();) {
        const int size = (quint8(AData[at]) << 8) | quint8(AData[at + 1]);
        records << AData.mid(at + 2, size);
        at += 2 + size;
    }
    return records;
}

void CheckAnswer(const TTftpTransfer& ATransfer, const TTftpTransfer::TDatagrams& AAnswer, bool AWasFinished)
{
    FUZZ_CHECK(!AWasFinished || AAnswer.empty());
    FUZZ_CHECK(AAnswer.size() <= size_t(qMax(ATransfer.WindowSize(), 1)));
    for (const QByteArray& datagram : AAnswer) {
        switch (TftpOpcode(datagram)) {
        case opData:
            FUZZ_CHECK(datagram.size() >= 4 && datagram.size() <= 4 + ATransfer.BlockSize());
            break;
        case opOack:
            FUZZ_CHECK(!ParseTftpOack(datagram).isEmpty());
            break;
        case opError:
            ParseTftpError(datagram);
            FUZZ_CHECK(ATransfer.Finished());
            break;
        default:
            FUZZ_CHECK(!"a datagram the server must not send");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    if (ASize < 2)
        return 0;
    const int fileSize = AData[0] * 64 + (AData[1] & 0x3F);
    const QList<QByteArray> records = Records(FuzzBytes(AData + 2, ASize - 2));
    if (records.isEmpty())
        return 0;
    for (const QByteArray& record : records) {
        TftpOpcode(record);
        TftpBlock(record);
        ParseTftpOack(record);
        ParseTftpError(record);
    }

    // The request port: only a well-formed octet read is granted.
    const std::optional<TTftpRequest> request = ParseTftpRequest(records[0]);
    if (!request || request->Opcode != opRrq || request->Mode != QLatin1String("octet"))
        return 0;

    QByteArray content(fileSize, Qt::Uninitialized);
    for (int i = 0; i < fileSize; ++i)
        content[i] = char(i * 7);
    QBuffer file(&content);
    file.open(QIODevice::ReadOnly);
    TTftpLimits limits;
    limits.MaxRetransmits = 3;
    limits.MaxWindowSize = 8;
    TTftpTransfer transfer(file, *request, limits);
    FUZZ_CHECK(transfer.BlockSize() >= 8 && transfer.BlockSize() <= limits.MaxBlockSize);
    FUZZ_CHECK(transfer.WindowSize() >= 1 && transfer.WindowSize() <= limits.MaxWindowSize);

    CheckAnswer(transfer, transfer.Start(), false);
    int calls = 0;
    for (qsizetype r = 1; r < records.size() && calls < MaxCalls; ++r, ++calls) {
        const bool wasFinished = transfer.Finished();
        CheckAnswer(transfer, records[r].isEmpty() ? transfer.Expire() : transfer.Receive(records[r]),
                    wasFinished);
    }
    // A client that goes quiet ends every transfer after its resends.
    for (int i = 0; i <= limits.MaxRetransmits + 1; ++i)
        CheckAnswer(transfer, transfer.Expire(), transfer.Finished());
    FUZZ_CHECK(transfer.Finished());
    return 0;
}
