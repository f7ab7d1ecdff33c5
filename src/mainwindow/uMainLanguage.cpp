// The main window's languages: the language file at start-up, the language menu, switching
// languages and writing the file back at exit.
#include "uAccessibleNames.h"
#include "uAppPaths.h"
#include "uConnectionStatus.h"
#include "uDeviceListBox.h"
#include "uDropDownPanel.h"
#include "uLanguageFile.h"
#include "uLanguageMenu.h"
#include "uLocaleNames.h"
#include "uLocalizer.h"
#include "uMain.h"
#include "uQtTranslation.h"
#include "uRichEditCtrl.h"
#include "uSettings.h"
#include "uTranslationTargets.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QToolButton>

void TfrmMain::LanguageStartup()
{
    const QString fileName = GetLanguageIniName();
    if (!CreateDefaultLanguageFile(fileName))
        FMainLog->AddWarn(tr("Cannot create the language file %1; English is shown.").arg(fileName));

    localizer = new TLocalizer(fileName, this);
    connect(localizer, &TLocalizer::Warning, this, [this](const QString& text) { FMainLog->AddWarn(text); });
    connect(localizer, &TLocalizer::TranslationChanged, this, &TfrmMain::TranslationChanged);
    auto* qtTexts = new TQtTranslation(this);
    connect(localizer, &TLocalizer::TranslationChanged, qtTexts,
            [this, qtTexts] { qtTexts->Use(localizer->ActiveLocale()); });
    localizer->Reload();

    auto* button = findChild<QToolButton*>(QStringLiteral("dxBarLargeButtonLang"));
    languageMenu = new TLanguageMenu(button->menu());
    connect(languageMenu, &TLanguageMenu::LanguageChosen, this, &TfrmMain::SelectLanguage);
    languageMenu->Fill(*localizer);

    int locale = IniSys->SystemLocale;
    if (locale == TIniSys::NoLocaleChosen)
        locale = SystemDefaultLanguageId();
    SelectLanguage(localizer->IndexOfLocale(locale));
}

void TfrmMain::SelectLanguage(int index)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    languageMenu->MarkActive(index);
    // A file that vanished or became unreadable leaves English active; the user's choice stays
    // stored, since the languages held in memory recreate the file at exit.
    const bool reloaded = localizer->Reload();
    localizer->Activate(reloaded ? index : -1);
    languageMenu->MarkActive(localizer->ActiveIndex());
    const int active = localizer->ActiveIndex();
    // Language names are read in the window's language.
    const QLocale reader = active < 0 ? QLocale(QLocale::English) : LocaleOfId(localizer->ActiveLocale());
    languageMenu->NameItems(*localizer, reader);
    ActionLang->setToolTip(active < 0 ? QStringLiteral("English (Original translation)")
                                      : LocaleDisplayName(localizer->ActiveLocale(), reader));
    if (reloaded)
        IniSys->SystemLocale = localizer->ActiveLocale();
    QApplication::restoreOverrideCursor();
}

void TfrmMain::TranslationChanged()
{
    ApplyTranslationTargets(this, *localizer);
    TranslateProfileButton();
    for (TDropDownPanel* panel : findChildren<TDropDownPanel*>())
        panel->Translate();
    cxGroupBoxDevs->Translate();
    connectionStatus->Retranslate();
    TranslateHistoryButton();
    TranslateSaveLogButton();
    ApplyAccessibleNames(this);
}

void TfrmMain::LanguageShutdown()
{
    if (!localizer)
        return;
    if (!localizer->Save())
        qWarning("The language file %s was not written", qPrintable(localizer->FileName()));
    delete localizer;
    localizer = nullptr;
}
