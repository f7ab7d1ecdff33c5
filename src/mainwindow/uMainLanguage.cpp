// The main window's languages: the language file at start-up, the language menu, switching
// languages and writing the file back at exit.
#include "uAccessibleNames.h"
#include "uAppPaths.h"
#include "uConnectionStatus.h"
#include "uDeviceListBox.h"
#include "uDropDownPanel.h"
#include "uLanguageChoice.h"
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

    FLocalizer = new TLocalizer(fileName, this);
    connect(FLocalizer, &TLocalizer::Warning, this, [this](const QString& text) { FMainLog->AddWarn(text); });
    connect(FLocalizer, &TLocalizer::TranslationChanged, this, &TfrmMain::TranslationChanged);
    auto* qtTexts = new TQtTranslation(this);
    connect(FLocalizer, &TLocalizer::TranslationChanged, qtTexts,
            [this, qtTexts] { qtTexts->Use(FLocalizer->ActiveLocale()); });
    FLocalizer->Reload();

    auto* button = findChild<QToolButton*>(QStringLiteral("dxBarLargeButtonLang"));
    FLanguageMenu = new TLanguageMenu(button->menu());
    connect(FLanguageMenu, &TLanguageMenu::LanguageChosen, this, &TfrmMain::SelectLanguage);
    FLanguageMenu->Fill(*FLocalizer);

    SelectLanguage(
        FLocalizer->IndexOfLocale(StartupLocaleId(IniSys->SystemLocale, SystemDefaultLanguageId())));
}

void TfrmMain::SelectLanguage(int index)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FLanguageMenu->MarkActive(index);
    // A file that vanished or became unreadable leaves English active; the user's choice stays
    // stored, since the languages held in memory recreate the file at exit.
    const bool reloaded = FLocalizer->Reload();
    FLocalizer->Activate(IndexToActivate(index, reloaded));
    FLanguageMenu->MarkActive(FLocalizer->ActiveIndex());
    const TActiveLanguageView view =
        ActiveLanguageView(FLocalizer->ActiveIndex(), FLocalizer->ActiveLocale());
    FLanguageMenu->NameItems(*FLocalizer, view.Reader);
    ActionLang->setToolTip(view.ToolTip);
    if (reloaded)
        IniSys->SystemLocale = FLocalizer->ActiveLocale();
    QApplication::restoreOverrideCursor();
}

void TfrmMain::TranslationChanged()
{
    ApplyTranslationTargets(this, *FLocalizer);
    TranslateProfileButton();
    for (TDropDownPanel* panel : findChildren<TDropDownPanel*>())
        panel->Translate();
    cxGroupBoxDevs->Translate();
    ConnectionStatus->Retranslate();
    TranslateHistoryButton();
    TranslateSaveLogButton();
    ApplyAccessibleNames(this);
}

void TfrmMain::LanguageShutdown()
{
    if (!FLocalizer)
        return;
    if (!FLocalizer->Save())
        qWarning("The language file %s was not written", qPrintable(FLocalizer->FileName()));
    delete FLocalizer;
    FLocalizer = nullptr;
}
