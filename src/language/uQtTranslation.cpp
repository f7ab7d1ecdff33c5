/*
 * Keeps at most one Qt translator installed in the application and swaps it when the locale id
 * changes.
 */
#include "uQtTranslation.h"

#include "uLocaleNames.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

TQtTranslation::TQtTranslation(QObject* AParent)
    : QObject(AParent)
{}

TQtTranslation::~TQtTranslation()
{
    if (FTranslator)
        QCoreApplication::removeTranslator(FTranslator.get());
}

bool TQtTranslation::Use(int ALocaleId)
{
    // A repeated id returns the remembered outcome without loading again.
    if (ALocaleId == FiLocaleId)
        return ALocaleId == 0 || FTranslator;
    if (FTranslator) {
        QCoreApplication::removeTranslator(FTranslator.get());
        FTranslator.reset();
    }
    // Stored before loading, so a failed load is remembered as well.
    FiLocaleId = ALocaleId;
    if (ALocaleId == 0)
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(LocaleOfId(ALocaleId), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    // The application keeps only a pointer; FTranslator owns the object.
    QCoreApplication::installTranslator(translator.get());
    FTranslator = std::move(translator);
    return true;
}
