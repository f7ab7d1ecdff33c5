// The window's languages: the language file beside the program, the start-up choice, the language
// menu, switching, and the file written back at exit.
#include "WindowProbe.h"
#include "uHistoryView.h"
#include "uLanguageFile.h"
#include "uLanguageRes.h"
#include "uLocaleNames.h"
#include "uMain.h"
#include "uMainRes.h"
#include "uPropertyStore.h"
#include "uRecordStore.h"
#include "uSettings.h"
#include "uSoftCfg.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

// Runs the real main window in one language after another and compares the texts a user reads with
// the expected ones. A test first puts the language file it needs beside the program, or leaves it
// out, then calls openWindow(), which sets the stored locale before the window is built. Switching
// goes through the language menu, and the result is read from controls, GetResString() and IniSys.
// Destroying the window stands for the program's exit: only after window.reset() is the language
// file read back and checked. init() and cleanup() keep the files and settings of one test from
// reaching the next.
class TestLanguages : public QObject
{
    Q_OBJECT

    QString languageIni;
    // The window takes this by reference, so it has to outlive it. Tests hold their window in a
    // local variable, which is gone before init() puts a new store here.
    std::unique_ptr<TPropertyStore> store;

    // Opens the window as a start with the given stored locale would. 0 means English, the value
    // that choosing English in the menu stores too. A failure ends the program through qFatal(),
    // because QVERIFY can only return from a function without a result.
    std::unique_ptr<TfrmMain> openWindow(int systemLocale)
    {
        CreateSettings(QDir::currentPath() + "/Cfg.ini");
        // Set between creating the settings and building the window: IniSys comes from the first
        // step, and the window picks its language in the second.
        IniSys->SystemLocale = systemLocale;
        auto window = std::make_unique<TfrmMain>(*store);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qFatal("the window never showed");
        return window;
    }

    // Item 0 is English and the file's languages follow in file order. Tests ask for the actions
    // again after a switch instead of keeping old pointers, so they hold even if the menu is
    // refilled.
    static QMenu* languageMenu(QWidget* window)
    {
        return FindControl<QToolButton>(window, "dxBarLargeButtonLang")->menu();
    }

    static QString actionText(QWidget* window, const char* name)
    {
        return FindControl<QAction>(window, name)->text();
    }

    // The pointer leads into content and is valid only as long as that lives; a temporary will do
    // for a null check alone. Without a section of that name the result is null.
    static const TLanguageSection* section(const TLanguageFileContent& content, const QString& name)
    {
        for (const TLanguageSection& s : content.sections)
            if (s.name == name)
                return &s;
        return nullptr;
    }

    // The first entry of that name wins. A missing one gives a marker instead of an empty string,
    // so a failed comparison tells "not there" from "there but empty".
    static QString entry(const TLanguageSection& s, const QString& name)
    {
        for (const TLanguageEntry& e : s.entries)
            if (e.name == name)
                return e.text;
        return QStringLiteral("<missing>");
    }

    // The built-in file with a partial German section added after the Chinese one.
    void writeFileWithGerman()
    {
        QList<TLanguageSection> sections = ParseLanguageFile(DefaultLanguageFileData()).sections;
        // Index 1 lies between the Chinese section and "Custom Resource Strings". The three
        // entries reach an action, a button and a text the code fetches with GetResString(); each
        // other text is left to the English defaults.
        sections.insert(1, {"1031",
                            {{"resCptActionEnCfg", "Konfiguration beginnen"},
                             {"resCptcxBtnRestart", "Neustart"},
                             {"resQuerySuccess", "Abfrage erfolgreich"}}});
        QVERIFY(WriteLanguageFile(languageIni, sections));
    }

    // Every text a user reads on the open top-level windows, as "object.property: text".
    static QStringList shownTexts()
    {
        QStringList texts;
        // Drops empty texts, which also covers properties an object doesn't have.
        const auto note = [&texts](const QObject* object, const char* property, const QString& text) {
            if (!text.isEmpty())
                texts << QStringLiteral("%1.%2: %3").arg(object->objectName(), property, text);
        };
        // Goes by top-level windows so that the inspector is read along with the main window.
        // Hidden windows are left out, but hidden children of a visible window are still read.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            // findChildren() returns descendants only, so the window itself is put in first for
            // its title.
            QList<QObject*> objects{window};
            for (QObject* child : window->findChildren<QObject*>())
                objects << child;
            for (QObject* object : std::as_const(objects)) {
                // Asking an object for a property it lacks yields an invalid QVariant, which turns
                // into an empty string. One list of names therefore serves actions, labels, boxes
                // and edits alike.
                for (const char* property : {"text", "title", "toolTip", "windowTitle", "placeholderText"})
                    note(object, property, object->property(property).toString());
                // Column captions are not properties of the tree, so they are read from its header
                // item.
                if (auto* tree = qobject_cast<QTreeWidget*>(object))
                    for (int i = 0; i < tree->columnCount(); ++i)
                        note(object, "column", tree->headerItem()->text(i));
            }
        }
        return texts;
    }

    // Looks for Han characters and also for the punctuation used with them. A full-width colon
    // (U+FF1A) has no Han script of its own, but falls within FF00 to FFEF and so still gives away
    // a text left in Chinese.
    static bool hasChinese(const QString& text)
    {
        return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
            return c.script() == QChar::Script_Han || (c.unicode() >= 0x3000 && c.unicode() <= 0x303F) ||
                   (c.unicode() >= 0xFF00 && c.unicode() <= 0xFFEF);
        });
    }

    // Switches through the real menu, by its item's index, instead of triggering the action
    // directly.
    static void chooseLanguageWithTheMouse(QWidget* window, int item)
    {
        auto* button = FindControl<QToolButton>(window, "dxBarLargeButtonLang");
        QMenu* menu = button->menu();
        // The menu runs its own event loop once open; the item is clicked from within it.
        QTimer::singleShot(0, menu, [menu, item] {
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            QAction* action = menu->actions().at(item);
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        });
        // This click comes after the timer is set, because it may not return until the menu has
        // closed; the click on the item has to be waiting by then.
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QTRY_VERIFY(!menu->isVisible());
    }

private slots:
    // The language file lies beside the program, the other two in the current directory. With
    // Language.ini removed, a test that writes none starts from the built-in languages.
    void init()
    {
        languageIni = QCoreApplication::applicationDirPath() + "/Language.ini";
        QFile::remove(languageIni);
        QFile::remove(QDir::currentPath() + "/Cfg.ini");
        store = std::make_unique<TPropertyStore>(QDir::currentPath() + "/SoftCfg.ini", SoftCfgControls());
    }
    // Runs when the test's local window is already destroyed, so the window never outlives its
    // settings. A test skipped before openWindow() has created none, hence the check.
    void cleanup()
    {
        if (IniOpt)
            FreeSettings();
    }

    // One column for each kind of place a text can go: action, column caption, tool tip, label,
    // radio button, group title, push button and a string fetched by code. The last column is the
    // name the current language gives itself.
    void storedChoiceSetsEveryKindOfTarget_data()
    {
        QTest::addColumn<int>("locale");
        QTest::addColumn<QString>("enterConfig");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("listHint");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("setButton");
        QTest::addColumn<QString>("queryText");
        QTest::addColumn<QString>("languageHint");
        QTest::newRow("Chinese") << 2052 << "进入配置状态"
                                 << "选中"
                                 << "右键点击设备"
                                 << "信道 (0-127):"
                                 << "透传"
                                 << "基本设置"
                                 << "[一键设置所有参数]"
                                 << "查询成功"
                                 << "简体中文 (中国)";
        QTest::newRow("English") << 0 << "Enter Cfg Mode"
                                 << "Sel"
                                 << "Right click on the device"
                                 << "Channel (0-127):"
                                 << "Trans"
                                 << "Base set"
                                 << "[Set all parameters]"
                                 << "Query success"
                                 << "English (Original translation)";
    }
    void storedChoiceSetsEveryKindOfTarget()
    {
        QFETCH(int, locale);
        auto window = openWindow(locale);
        // The file was removed in init(), so opening the window alone must have written it.
        QVERIFY(QFile::exists(languageIni));
        QTEST(actionText(window.get(), "ActionEnCfg"), "enterConfig");
        auto* list = FindControl<QTreeWidget>(window.get(), "cxListViewDevs");
        QTEST(list->headerItem()->text(0), "column");
        QTEST(list->toolTip(), "listHint");
        QTEST(FindControl<QLabel>(window.get(), "cxlblChannel")->text(), "label");
        QTEST(FindControl<QRadioButton>(window.get(), "rbTRANS")->text(), "radio");
        QTEST(FindControl<QGroupBox>(window.get(), "cxGroupBoxBase")->title(), "box");
        QTEST(FindControl<QPushButton>(window.get(), "btnSet")->text(), "setButton");
        QTEST(GetResString(resQuerySuccess), "queryText");
        QTEST(FindControl<QAction>(window.get(), "ActionLang")->toolTip(), "languageHint");
        window.reset();
        // Closing the window must leave the stored choice as it was, for English (0) as well as
        // for Chinese.
        QCOMPARE(IniSys->SystemLocale, locale);
    }

    // The file has three sections, but "Custom Resource Strings" is no language: two languages
    // plus English make the three items.
    void menuListsEnglishThenTheFileLanguagesWithFlags()
    {
        writeFileWithGerman();
        auto window = openWindow(2052);
        const QList<QAction*> items = languageMenu(window.get())->actions();
        QCOMPARE(items.size(), 3);
        const QStringList captions{items[0]->text(), items[1]->text(), items[2]->text()};
        // Named as the Chinese window's reader reads them, whatever the system's language.
        QCOMPARE(captions, QStringList({"English", "简体中文 (中国)", "German (Germany)"}));
        for (QAction* item : items)
            QVERIFY2(!item->icon().isNull(), qPrintable(item->text()));
        // The current language is marked twice, in bold and with a check.
        QVERIFY(items[1]->font().bold());
        QVERIFY(items[1]->isChecked());
        QVERIFY(!items[0]->font().bold() && !items[2]->font().bold());
        items[0]->trigger(); // English
        // The names follow the window's language, so the item that read "简体中文 (中国)" is now named
        // in English.
        QCOMPARE(languageMenu(window.get())->actions().at(1)->text(), "Chinese (Simplified, China)");
    }

    // Follows a section of three entries through a whole run: shown with English in its gaps, then
    // written back with the gaps filled.
    void partialLanguageShowsItsTextsAndEnglishAndIsCompletedAtExit()
    {
        writeFileWithGerman();
        // Starts in English, so the German texts below can only come from the switch.
        auto window = openWindow(0);
        QCOMPARE(actionText(window.get(), "ActionEnCfg"), QString("Enter Cfg Mode"));

        languageMenu(window.get())->actions().at(2)->trigger();
        QCOMPARE(actionText(window.get(), "ActionEnCfg"), QString("Konfiguration beginnen"));
        QCOMPARE(FindControl<QPushButton>(window.get(), "ButtonRestart")->text(), QString("Neustart"));
        // The German section has no entry for this button, so the English default shows.
        QCOMPARE(FindControl<QPushButton>(window.get(), "ButtonVer")->text(), QString("Version"));
        QCOMPARE(GetResString(resQuerySuccess), QString("Abfrage erfolgreich"));
        QCOMPARE(FindControl<QAction>(window.get(), "ActionLang")->toolTip(),
                 QString("Deutsch (Deutschland)"));
        QVERIFY(languageMenu(window.get())->actions().at(2)->font().bold());
        // The choice is in the settings at once, before the window closes.
        QCOMPARE(IniSys->SystemLocale, 1031);

        // The file is written when the window goes, so it can't be read any earlier.
        window.reset();
        const TLanguageFileContent written = ReadLanguageFile(languageIni);
        QStringList names;
        for (const TLanguageSection& s : written.sections)
            names << s.name;
        // Checked before at(1) below, which needs the section to be there and in this place.
        QCOMPARE(names, QStringList({"2052", "1031", "Custom Resource Strings"}));
        const TLanguageSection& german = written.sections.at(1);
        // The section grew from its three entries to the full set.
        QCOMPARE(german.entries.size(), EveryLanguageRes().size());
        // Its own entries keep their place and text; the added ones carry the English defaults.
        QCOMPARE(german.entries.first().name, QString("resCptActionEnCfg"));
        QCOMPARE(entry(german, "resCptActionEnCfg"), QString("Konfiguration beginnen"));
        QCOMPARE(entry(german, "resCptcxBtnVer"), QString("Version"));
        // The translator entry is filled with the language's English name instead of a text shared
        // by all languages.
        QCOMPARE(entry(german, "_Translator"), QString("German (Germany)"));
        QCOMPARE(section(written, "Custom Resource Strings")->entries.size(), EveryLanguageRes().size());
    }

    // English has no section of its own in the file: its texts are the built-in defaults, and it
    // is stored as 0.
    void choosingEnglishShowsDefaultsAndIsRemembered()
    {
        auto window = openWindow(2052);
        QCOMPARE(actionText(window.get(), "ActionSearch"), QString("刷新设备列表"));
        languageMenu(window.get())->actions().at(0)->trigger();
        QCOMPARE(actionText(window.get(), "ActionSearch"), QString("Search Dev"));
        QCOMPARE(GetResString(resQuerySuccess), QString("Query success"));
        QCOMPARE(IniSys->SystemLocale, 0);
    }

    // The menu is filled while the file still exists, so Chinese can be chosen after its texts are
    // gone.
    void vanishedFileGivesEnglishAndALogLineAndIsRecreatedAtExit()
    {
        auto window = openWindow(0);
        QVERIFY(QFile::remove(languageIni));
        languageMenu(window.get())->actions().at(1)->trigger();
        QCOMPARE(actionText(window.get(), "ActionSearch"), QString("Search Dev"));
        QVERIFY2(MainLogText(window.get()).contains("language file could not be read"),
                 qPrintable(MainLogText(window.get())));
        // The mark goes to the language that is really shown, not to the item that was clicked.
        QVERIFY(languageMenu(window.get())->actions().at(0)->font().bold());
        window.reset();
        QVERIFY(section(ReadLanguageFile(languageIni), "2052"));
    }

    // A hand-made section under a name that is no locale is not offered, and survives the exit
    // unchanged, in its place.
    void sectionThatIsNoLocaleIsReportedAndKept()
    {
        QList<TLanguageSection> sections = ParseLanguageFile(DefaultLanguageFileData()).sections;
        // The section has no parsed entries, only raw lines, one of them a comment. Those lines
        // are what has to come back unchanged.
        sections.insert(1, {"Deutsch", {}, true, {"resCptClear=\"Leeren\"", "; mine"}});
        QVERIFY(WriteLanguageFile(languageIni, sections));
        auto window = openWindow(2052);
        // English and Chinese only; the odd section adds no item.
        QCOMPARE(languageMenu(window.get())->actions().size(), 2);
        QVERIFY(MainLogText(window.get()).contains("Section [Deutsch] is not a locale id"));
        QCOMPARE(actionText(window.get(), "ActionSearch"), QString("刷新设备列表"));
        window.reset();
        const TLanguageFileContent written = ReadLanguageFile(languageIni);
        QStringList names;
        for (const TLanguageSection& s : written.sections)
            names << s.name;
        QCOMPARE(names, QStringList({"2052", "Deutsch", "Custom Resource Strings"}));
        QCOMPARE(section(written, "Deutsch")->lines, QStringList({"resCptClear=\"Leeren\"", "; mine"}));
    }

    // A language file from before the added texts still shows them in Chinese.
    void chineseFromAnOlderFileShowsAddedTextsInChinese()
    {
        QList<TLanguageSection> sections = ParseLanguageFile(DefaultLanguageFileData()).sections;
        // Cuts each section down to as many entries as LanguageResTable() has. This relies on the
        // added texts standing behind those in the built-in file.
        for (TLanguageSection& section : sections)
            section.entries = section.entries.mid(0, LanguageResTable().size());
        QVERIFY(WriteLanguageFile(languageIni, sections));
        auto window = openWindow(2052);
        // This entry was cut from the file, so its Chinese text has to come from somewhere else
        // than the file.
        QCOMPARE(FindControl<QPushButton>(window.get(), "cxButtonProfile")->text(), QString("参数档案"));
    }

    // Keeps one record and closes the store before the window opens, so the view has to fetch it
    // from the local target. The row count below relies on this being the only record there.
    void historyViewShowsItsTextsInChinese()
    {
        TRecordStore station;
        QVERIFY(station.Open(LocalRecordsTarget()));
        TProvisionRecord record = TProvisionRecord::Started(TProvisionRecord::KindUpgrade, "tarvo");
        // Stored in English whatever the window's language; the view translates it when it fills
        // the table, as the last cell check shows.
        record.sResult = "no answer";
        QVERIFY(station.Keep(record, false));
        station.Close();
        auto window = openWindow(2052);
        auto* button = FindControl<QToolButton>(window.get(), "dxBarLargeButtonHistory");
        QCOMPARE(button->text(), QString("历史记录"));
        QTest::mouseClick(button, Qt::LeftButton);
        THistoryView* view = nullptr;
        // The view is looked up anew on each try, since it may appear only some time after the
        // click.
        QTRY_VERIFY((view = window->findChild<THistoryView*>("frmHistory")) != nullptr);
        QCOMPARE(view->windowTitle(), QString("历史记录"));
        QCOMPARE(view->findChild<QCheckBox*>("chkHistorySince")->text(), QString("起始日期"));
        QCOMPARE(view->findChild<QPushButton*>("btnHistoryRefresh")->text(), QString("刷新"));
        QCOMPARE(view->findChild<QPushButton*>("btnHistoryExport")->text(), QString("导出CSV..."));
        auto* result = view->findChild<QComboBox*>("cbxHistoryResult");
        QCOMPARE(result->itemText(0), QString("全部结果"));
        QCOMPARE(result->itemText(2), QString("未通过"));
        auto* table = view->findChild<QTableWidget*>("tblHistory");
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QString("时间"));
        QCOMPARE(table->columnCount(), 10);
        QCOMPARE(table->horizontalHeaderItem(9)->text(), QString("未送达"));
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 3)->text(), QString("固件升级"));
        QCOMPARE(table->item(0, 7)->text(), QString("无应答"));
        view->close();
    }

    // Qt's own buttons follow the language: a question asked in Chinese answers 是/否.
    void questionButtonsFollowTheLanguage()
    {
        const QString qtTranslations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        // Without Qt's own translation file these buttons can't be Chinese, and that says nothing
        // about the program, so the test is skipped and not failed.
        if (!QFile::exists(qtTranslations + "/qtbase_zh_CN.qm"))
            QSKIP("Qt's Chinese translation (qt6-translations-l10n) is not installed");
        // Builds a new box for each call, because the button texts are set when the buttons are
        // made. The box is never shown.
        const auto yesText = [] {
            QMessageBox question(QMessageBox::Question, QString(), QString(),
                                 QMessageBox::Yes | QMessageBox::No);
            return question.button(QMessageBox::Yes)->text() + "|" + question.button(QMessageBox::No)->text();
        };
        auto window = openWindow(2052);
        QVERIFY2(yesText().contains(QString::fromUtf8("是")) && yesText().contains(QString::fromUtf8("否")),
                 qPrintable(yesText()));
        chooseLanguageWithTheMouse(window.get(), 0);
        // The ampersands are Qt's shortcut marks in its untranslated texts, so this shows that the
        // Chinese translation is no longer in use.
        QCOMPARE(yesText(), QString("&Yes|&No"));
        // Goes back once more: the translation must also load again after it was removed.
        chooseLanguageWithTheMouse(window.get(), 1);
        QVERIFY2(yesText().contains(QString::fromUtf8("是")), qPrintable(yesText()));
    }

    // Nothing on the English window or its inspector is Chinese.
    void englishWindowShowsNoChineseText()
    {
        // Opens in Chinese and then switches, so a text that is set only once at start-up is
        // caught as well.
        auto window = openWindow(2052);
        // The inspector is opened before the switch, so it has to follow the language while it is
        // open.
        window->findChild<QAction*>("ActionUiDebug")->trigger();
        chooseLanguageWithTheMouse(window.get(), 0);
        QStringList chinese;
        // Collects all offending texts before failing, so one run names each of them.
        for (const QString& text : shownTexts())
            if (hasChinese(text))
                chinese << text;
        QVERIFY2(chinese.isEmpty(), qPrintable(chinese.join('\n')));
    }

    // A file that exists without sections differs from no file at all: the missing one is replaced
    // by the built-in languages, while this one leaves the menu without even English.
    void fileWithoutLanguagesGivesAnEmptyMenuAndEnglish()
    {
        QVERIFY(WriteLanguageFile(languageIni, {}));
        auto window = openWindow(2052);
        QVERIFY(languageMenu(window.get())->actions().isEmpty());
        // The stored 2052 has no section to load, so the English defaults show.
        QCOMPARE(actionText(window.get(), "ActionSearch"), QString("Search Dev"));
    }
};

// Makes a main() that runs the private slots as tests. The .moc include after it is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestLanguages)
#include "tst_languages.moc"
