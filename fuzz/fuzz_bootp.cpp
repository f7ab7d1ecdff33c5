// A datagram on the BOOTP port: the intake logs it as hex and accepts only a 300-byte Ethernet request
// without hops or flags; the reply built from an accepted request changes only the operation and the
// three addresses, so the device finds its transaction id, MAC and firmware tag again.
#include "FuzzInput.h"
#include "bootp.h"
#include "uPublic.h"

#include <cstddef>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    const QByteArray datagram = FuzzBytes(AData, ASize);
    FUZZ_CHECK(BufToHex(datagram.constData(), datagram.size(), QStringLiteral(" ")).size() ==
               3 * datagram.size());
    TBootpPacket::FromBytes(datagram);

    const std::optional<TBootpPacket> request = AcceptBootpRequest(datagram);
    if (!request)
        return 0;
    FUZZ_CHECK(datagram.size() == TBootpPacket::Size && request->ArrByte() == datagram);
    FUZZ_CHECK(IsMacText(request->MacText(), QString()));
    FUZZ_CHECK(request->Tag() == datagram.mid(offsetof(TBootpPacket, pcSName), 4));

    const QByteArray reply =
        MakeBootpReply(*request, QStringLiteral("198.18.0.7"), QStringLiteral("198.18.0.1")).ArrByte();
    FUZZ_CHECK(reply.size() == TBootpPacket::Size && quint8(reply[0]) == BootReply);
    const QByteArray devIp("\xC6\x12\x00\x07", 4);
    FUZZ_CHECK(reply.mid(offsetof(TBootpPacket, ulCIAddr), 4) == devIp);
    FUZZ_CHECK(reply.mid(offsetof(TBootpPacket, ulYIAddr), 4) == devIp);
    FUZZ_CHECK(reply.mid(offsetof(TBootpPacket, ulSIAddr), 4) == QByteArray("\xC6\x12\x00\x01", 4));
    FUZZ_CHECK(reply.mid(1, 11) == datagram.mid(1, 11));
    FUZZ_CHECK(reply.mid(offsetof(TBootpPacket, ulGIAddr)) == datagram.mid(offsetof(TBootpPacket, ulGIAddr)));
    return 0;
}
