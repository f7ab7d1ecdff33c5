// Script files of the command-script panel as a user may load any file: any content gives the
// panel's rows, up to the most a script may hold, without failing, and every row taken from a file
// is saved as a line that loads back to the same row, so a script survives a save and a load.
// Saving is in the system's 8-bit code page, so this holds for rows whose text that code page can
// hold (a UTF-16 file may carry others).
#include "FuzzInput.h"
#include "uCommandScripts.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

QByteArray Saved(const QString& AsLine)
{
    QStringEncoder encoder(QStringConverter::System);
    return encoder(AsLine + QStringLiteral("\r\n"));
}

bool FitsTheCodePage(const QString& AsLine)
{
    QStringDecoder decoder(QStringConverter::System);
    return QString(decoder(Saved(AsLine))) == AsLine + QStringLiteral("\r\n");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    const TScriptLoad load = ParseScript(FuzzBytes(AData, ASize));
    FUZZ_CHECK(load.Rows.size() >= CommandRowCount && load.Rows.size() <= MaxScriptRows);
    FUZZ_CHECK(load.RowsLeft >= 0);
    for (const TCommandRow& row : load.Rows) {
        QString error;
        if (!CommandsOf(row, &error))
            FUZZ_CHECK(!error.isEmpty());
        const QString line = ScriptLine(row);
        if (!FitsTheCodePage(line))
            continue;
        const TScriptLoad again = ParseScript(Saved(line));
        FUZZ_CHECK(again.Error.isEmpty());
        FUZZ_CHECK(again.Rows[0] == row);
    }
    return 0;
}
