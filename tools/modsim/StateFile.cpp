/*
 * Loads a module's parameters from a UTF-8 text file and saves them back, leaving the text format
 * to TModuleState.
 */
#include "StateFile.h"

#include <QFile>
#include <QSaveFile>

TModuleState LoadStateFile(const QString& AsPath, QStringList* AErrors)
{
    QFile file(AsPath);
    if (!file.exists())
        return TModuleState();
    if (!file.open(QIODevice::ReadOnly)) {
        if (AErrors)
            AErrors->append(QStringLiteral("%1: %2, factory values used").arg(AsPath, file.errorString()));
        return TModuleState();
    }
    return TModuleState::FromText(QString::fromUtf8(file.readAll()), AErrors);
}

bool SaveStateFile(const QString& AsPath, const TModuleState& AState, QString* AError)
{
    QSaveFile file(AsPath);
    // The old file stays in place until commit() succeeds, so a failed write does not damage the
    // last saved state.
    if (file.open(QIODevice::WriteOnly) && file.write(AState.ToText().toUtf8()) >= 0 && file.commit())
        return true;
    if (AError)
        *AError = QStringLiteral("%1: %2").arg(AsPath, file.errorString());
    return false;
}
