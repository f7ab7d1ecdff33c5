// Lists what every header of texts declares; a new header of texts is included here.
#define TARVO_TEXT_CATALOGUE

#include "uTextCatalogue.h"

#include "uCommonRes.h"
#include "uDevRenovaRes.h"
#include "uDeviceRes.h"
#include "uHistoryRes.h"
#include "uMainCaptionRes.h"
#include "uMainRes.h"
#include "uNetRenovaRes.h"
#include "uRenovaRes.h"
#include "uTransportRes.h"
#include "uUartTrxRes.h"
#include "uUnshownRes.h"

namespace {

QList<TResString>& Listed()
{
    static QList<TResString> texts;
    return texts;
}

} // namespace

int ListText(const TResString& AText)
{
    Listed().append(AText);
    return int(Listed().size());
}

const QList<TResString>& DeclaredTexts()
{
    return Listed();
}
