// Hexadecimal text both ways, as the key field and the logs use it: any text converts without
// failing (a bad pair is an error the caller can catch, or the empty text), and bytes or 8-bit
// characters come back unchanged through their hex form.
#include "FuzzInput.h"
#include "uPublic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    const QByteArray bytes = FuzzBytes(AData, ASize);
    const QString latin1 = BufToStr(bytes.constData(), bytes.size());

    // Bytes -> hex -> bytes, with and without a separator.
    const QString spaced = BytesToHex(bytes, QStringLiteral(" "));
    FUZZ_CHECK(spaced.size() == 3 * bytes.size());
    FUZZ_CHECK(spaced == BufToHex(bytes.constData(), bytes.size(), QStringLiteral(" ")));
    FUZZ_CHECK(HexToBytes(spaced) == bytes);
    FUZZ_CHECK(HexToBytes(BytesToHex(bytes, QString())) == bytes);

    // 8-bit characters -> hex -> characters.
    const QString hex = StrToHex(latin1);
    FUZZ_CHECK(hex.size() == 2 * latin1.size());
    FUZZ_CHECK(HexToStr(hex) == latin1);

    // Any text as hex: HexToStr is empty exactly when HexToBytes refuses (or finds no whole pair).
    QByteArray parsed;
    bool refused = false;
    try {
        parsed = HexToBytes(latin1);
    } catch (const EConvertError&) {
        refused = true;
    }
    const QString asText = HexToStr(latin1);
    FUZZ_CHECK(refused ? asText.isEmpty() : asText == BufToStr(parsed.constData(), parsed.size()));

    // Wide characters take more than two digits each and are never lost or split.
    const QString wide = FuzzUtf16(bytes);
    FUZZ_CHECK(StrToHex(wide).size() >= 2 * wide.size());
    return 0;
}
