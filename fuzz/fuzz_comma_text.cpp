// Parameter values as comma text: any text written to a parameter list is spread over its items,
// and what the list composes from those values reads back to the same values.
#include "FuzzInput.h"
#include "uParam.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    if (ASize < 1)
        return 0;
    const int count = AData[0] % 9;
    const QByteArray bytes = FuzzBytes(AData + 1, ASize - 1);
    // Odd input lengths read as Latin-1, even ones as UTF-16, so both narrow and wide characters come.
    const QString text = bytes.size() % 2 ? QString::fromLatin1(bytes) : FuzzUtf16(bytes);

    TOdrParams params;
    for (int i = 0; i < count; ++i)
        params.Add()->SetsParamQueried(QString::number(i));
    params.SetsParamsChanged(text);

    QStringList written;
    for (int i = 0; i < count; ++i)
        written << params.Items(i)->sParamChanged();
    const QString composed = params.sParamsChanged();
    FUZZ_CHECK(count > 0 || composed.isEmpty());

    params.SetsParamsDef(composed);
    for (int i = 0; i < count; ++i)
        FUZZ_CHECK(params.Items(i)->sParamDef() == written[i]);
    FUZZ_CHECK(params.sParamsDef() == composed);
    params.bIsParamsChanged();
    return 0;
}
