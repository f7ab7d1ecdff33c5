// The decisions behind the window's handlers: the language it starts in and shows, the debug
// switch words, the version an upgrade records, and the saved log's name and text.
#include "uDebugSwitch.h"
#include "uIniSys.h"
#include "uLanguageChoice.h"
#include "uLocaleNames.h"
#include "uLogFileText.h"
#include "uUpgradeVersion.h"

#include <QtTest>

// Lets the optional be a data column, so a row can expect on, off or no switch word at all.
Q_DECLARE_METATYPE(std::optional<bool>)

class TestHandlerRules : public QObject
{
    Q_OBJECT

private slots:
    // The stored id wins whenever there is one. Only NoLocaleChosen lets the system's 1031
    // through.
    void startupLocaleFollowsTheSystemOnlyWithoutAChoice_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("expected");
        // The system's language is German (1031) throughout.
        QTest::newRow("nothing chosen") << int(TIniSys::NoLocaleChosen) << 1031;
        // 0 is a real choice, English, and must not be taken for "nothing chosen": with 0 stored
        // the result stays 0 on a German system.
        QTest::newRow("English chosen") << 0 << 0;
        QTest::newRow("French chosen") << 1036 << 1036;
    }
    void startupLocaleFollowsTheSystemOnlyWithoutAChoice()
    {
        QFETCH(int, stored);
        QFETCH(int, expected);
        QCOMPARE(StartupLocaleId(stored, 1031), expected);
    }

    // The flag tells whether the language file could be read. -1 stands for the built-in English,
    // so index 2 stays 2 when readable and becomes -1 when not, while -1 stays as it is.
    void anUnreadableLanguageFileActivatesEnglish()
    {
        QCOMPARE(IndexToActivate(2, true), 2);
        QCOMPARE(IndexToActivate(-1, true), -1);
        QCOMPARE(IndexToActivate(2, false), -1);
    }

    void theLanguageButtonNamesTheActiveLanguageInItself()
    {
        // Index -1 gives English although the id passed along is the German one: the index decides
        // first, and the id counts only from index 0 on.
        const TActiveLanguageView english = ActiveLanguageView(-1, 1031);
        QCOMPARE(english.Reader.language(), QLocale::English);
        QCOMPARE(english.ToolTip, QStringLiteral("English (Original translation)"));

        const TActiveLanguageView german = ActiveLanguageView(0, 1031);
        QCOMPARE(german.Reader.language(), QLocale::German);
        // The expected name is the German one written in German, since the locale that does the
        // naming is that of the language itself.
        QCOMPARE(german.ToolTip, LocaleDisplayName(1031, LocaleOfId(1031)));
    }

    // Three results are told apart: true, false and an empty optional. The empty one means the
    // text is ordinary input and no switch, so it must not be read as "off".
    void debugSwitchWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<bool>>("expected");
        QTest::newRow("on") << "debug=on" << std::optional<bool>(true);
        QTest::newRow("off") << "debug=off" << std::optional<bool>(false);
        QTest::newRow("another case") << "DEBUG=ON" << std::optional<bool>();
        QTest::newRow("surrounded by spaces") << " debug=on " << std::optional<bool>();
        QTest::newRow("a longer text") << "debug=on\nAT" << std::optional<bool>();
        QTest::newRow("empty") << "" << std::optional<bool>();
    }
    void debugSwitchWords()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<bool>, expected);
        QCOMPARE(DebugSwitchWord(text), expected);
    }

    // The version is recorded only if the MAC that ended the upgrade is the dialog's own, whatever
    // its letter case. Otherwise the result is empty, so one module's version is never noted for
    // another.
    void anUpgradeRecordsOnlyTheDialogModulesVersion_data()
    {
        QTest::addColumn<QString>("endedMac");
        QTest::addColumn<QString>("dialogMac");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the dialog's module") << "A0B1C2D3E4F5"
                                             << "A0B1C2D3E4F5"
                                             << "1.2.3";
        QTest::newRow("the dialog's module, its MAC in lower case") << "A0B1C2D3E4F5"
                                                                    << "a0b1c2d3e4f5"
                                                                    << "1.2.3";
        QTest::newRow("another module") << "A0B1C2D3E4F6"
                                        << "A0B1C2D3E4F5"
                                        << "";
        // An upgrade that ends without a MAC matches no module.
        QTest::newRow("no MAC ended") << ""
                                      << "A0B1C2D3E4F5"
                                      << "";
    }
    void anUpgradeRecordsOnlyTheDialogModulesVersion()
    {
        QFETCH(QString, endedMac);
        QFETCH(QString, dialogMac);
        QFETCH(QString, expected);
        QCOMPARE(VersionBeforeUpgrade(endedMac, dialogMac, QStringLiteral("1.2.3")), expected);
    }

    void theSavedLogNamesItsDateAndKeepsEveryLine()
    {
        // Month, day, hour, minute and second all have one digit, so the expected name
        // 20260309-070504 also proves the padding with zeros.
        const QDateTime at(QDate(2026, 3, 9), QTime(7, 5, 4));
        QCOMPARE(LogFileName(at), QStringLiteral("log-20260309-070504.txt"));
        // A header line comes first, then the log unchanged with its indented detail line, then
        // one closing line break.
        QCOMPARE(LogFileText(QStringLiteral("Tool 1.0"), at,
                             QStringLiteral("07:05:01 one\n  detail\n07:05:02 two")),
                 QStringLiteral(
                     "Log of Tool 1.0, saved 2026-03-09 07:05:04\n07:05:01 one\n  detail\n07:05:02 two\n"));
        // An empty log still gets the closing line break after the header, hence the two at the
        // end.
        QCOMPARE(LogFileText(QStringLiteral("Tool"), at, QString()),
                 QStringLiteral("Log of Tool, saved 2026-03-09 07:05:04\n\n"));
    }
};

// These rules are plain functions without widgets, so an application object without a GUI is
// enough.
QTEST_GUILESS_MAIN(TestHandlerRules)
#include "tst_handlerrules.moc"
