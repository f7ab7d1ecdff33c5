#pragma once

#include "uLanguageGlobal.h"

#include <QObject>
#include <memory>

class QTranslator;

// Qt's own texts (message-box buttons, file dialogs) in the language the program shows. They come
// from Qt's translation files ("qtbase_<language>.qm" in Qt's translations folder); where none is
// installed for a language, Qt's English stays.
class TARVO_LANGUAGE_EXPORT TQtTranslation : public QObject
{
    Q_OBJECT
public:
    explicit TQtTranslation(QObject* AParent = nullptr);
    ~TQtTranslation() override;

    // Shows Qt's texts in the language of Windows locale id ALocaleId; 0 restores English. False
    // when Qt has no translation for that language.
    bool Use(int ALocaleId);

private:
    int FiLocaleId = 0;
    std::unique_ptr<QTranslator> FTranslator;
};
