// A datagram that reaches the search parser, read as the network path reads bytes: it adds at most
// one device, and only with a dotted IPv4 address and a 12-digit MAC; the list's caption for a
// selected device is built without failing.
#include "FuzzInput.h"
#include "uAsciiText.h"
#include "uParseImpl.h"
#include "uPublic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    const QString text = AsciiToStr(FuzzBytes(AData, ASize));
    TMultiOrderParse parser(QStringLiteral("TARVO-SRCH"));
    TDevices devs;
    const TrSocketBinding binding{QStringLiteral("198.18.0.1"), 48899, QStringLiteral("198.18.0.7"), 48899,
                                  0};

    TDevice* dev = parser.AddNewDev(devs, text, binding);
    FUZZ_CHECK(devs.Count() == (dev ? 1 : 0));
    if (!dev)
        return 0;
    FUZZ_CHECK(IsIPv4Text(dev->DsIp()));
    FUZZ_CHECK(IsMacText(dev->DsMac(), QString()));
    FUZZ_CHECK(dev->BindPeerIP() == binding.PeerIP && dev->BindPeerPort() == binding.PeerPort);
    FUZZ_CHECK(devs.GetDevByPeer(binding) == dev);
    FUZZ_CHECK(devs.GetDevByMac(dev->DsMac()) == dev);
    dev->SetDbChecked(true);
    FUZZ_CHECK(TDevices::GetDevsRowCaption(devs).contains(dev->DsMac()));
    return 0;
}
