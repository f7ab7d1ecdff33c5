// The resource-string table: its shape, exact texts, and agreement with the texts the modules declare.
#include "uDeviceRes.h"
#include "uLanguageRes.h"
#include "uMainRes.h"
#include "uNetRenovaRes.h"
#include "uUartTrxRes.h"
#include "uUdpSvr.h"

#include <QSet>
#include <QtTest>
#include <algorithm>

// Declared by hand because none of the headers above is relied on for it; the signature has to
// stay the same as that of the definition, or the test no longer links or runs properly.
QList<TResString> UpgradeDialogResStrings();

// Lets a whole declared text, with its name and English wording, travel as one data column.
Q_DECLARE_METATYPE(TResString)

class TestLanguageRes : public QObject
{
    Q_OBJECT

    static const TLanguageResEntry* find(const QString& name)
    {
        // A plain search through the built-in table that returns the first match, or null for an
        // unknown name. The pointer leads into the table itself, so it holds only as long as the
        // table lives unchanged; callers check it before use.
        for (const TLanguageResEntry& entry : LanguageResTable())
            if (entry.name == name)
                return &entry;
        return nullptr;
    }

private slots:
    // The size and the number of distinct names are checked apart, since a repeated name keeps the
    // size at 122 but leaves 121 names in the set. Adding or removing a built-in text means
    // changing both numbers, and the first and last names are fixed as well.
    void tableHas122UniqueNamesStartingWithTheTranslator()
    {
        const QList<TLanguageResEntry>& table = LanguageResTable();
        QCOMPARE(table.size(), 122);
        QSet<QString> names;
        for (const TLanguageResEntry& entry : table) {
            // Both languages must have a text; the message names the entry at fault, as the loop
            // alone would not tell.
            QVERIFY2(!entry.english.isEmpty() && !entry.chinese.isEmpty(), qPrintable(entry.name));
            names.insert(entry.name);
        }
        QCOMPARE(names.size(), 122);
        QCOMPARE(table.first().name, QString("_Translator"));
        QCOMPARE(table.last().name, QString("resununited"));
    }

    // These rows hold the oddities that a well-meant tidying would lose: blanks at the end of one
    // language or both, full-width parentheses and a misspelling. They are part of the expected
    // text.
    void textsAreExact_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        // The u8 prefix keeps the Chinese literals in UTF-8 whatever character set the compiler
        // uses, and QString reads them as UTF-8.
        QTest::newRow("translator names the language")
            << "_Translator"
            << "Official English - kelmon" << u8"简体中文 - kelmon";
        QTest::newRow("trailing blank in English only")
            << "resCptcxdtw_10"
            << "Connect status of CAN1 socketA " << u8"CAN1 socketA连接状态";
        QTest::newRow("trailing blank in both")
            << "resCptcxdtw_12"
            << "Connect status of serial socketA " << u8"串口socketA连接状态 ";
        QTest::newRow("trailing blank in Chinese only")
            << "resCptcxdtw_13"
            << "Connect status of serial socketB" << u8"串口socketB连接状态 ";
        QTest::newRow("full-width parentheses") << "resCptActionSend"
                                                << "Send(Ctrl+Enter)" << u8"发送（Ctrl+Enter）";
        QTest::newRow("misspelling kept") << "resCptcxCheckBoxNoChkMac"
                                          << "Do not veify MAC" << u8"不校验MAC";
    }
    void textsAreExact()
    {
        QFETCH(QString, name);
        const TLanguageResEntry* entry = find(name);
        // Stops here for an unknown name, before the pointer is used.
        QVERIFY(entry);
        QTEST(entry->english, "english");
        QTEST(entry->chinese, "chinese");
    }

    // The modules declare their texts in code, and the table holds them a second time. This ties
    // the two together by name, so an English text changed in one place alone fails.
    void declaredTextsMatchTheTable_data()
    {
        QTest::addColumn<TResString>("res");
        // The list is written out by hand, apart from the upgrade dialog's part: a newly declared
        // text is checked only once it is added here.
        const QList<TResString> declared = QList<TResString>{resQueryFail,
                                                             resQuerySuccess,
                                                             resRequestTimedOut,
                                                             resSetFail,
                                                             resSetSuccess,
                                                             resPlsWaitMoment,
                                                             resInformationtitle,
                                                             resInformationText,
                                                             resDevsSelectedNum,
                                                             resSelectedEffect,
                                                             resUartEffectDevsHint,
                                                             resPortBeOccupied,
                                                             resRequestFile,
                                                             resRenova,
                                                             resSuccess,
                                                             resFailure} +
                                           UpgradeDialogResStrings();
        // The row carries the resource's name, so a failure names the text that differs.
        for (const TResString& res : declared)
            QTest::newRow(res.name) << res;
    }
    void declaredTextsMatchTheTable()
    {
        QFETCH(TResString, res);
        const TLanguageResEntry* entry = find(QString::fromUtf8(res.name));
        QVERIFY2(entry, "not in the table");
        // Only the English is compared; for the Chinese, the table test above just asks that it is
        // not empty.
        QCOMPARE(QString::fromUtf8(res.english), entry->english);
    }

    // The window's own texts beyond the built-in set: declared as the table has them, with a
    // Chinese text of their own.
    void addedWindowTextsMatchTheTable_data()
    {
        QTest::addColumn<TResString>("res");
        for (const TResString& res :
             {resOneKeySetStopped, resNotConfirmed, resSetNothing, resClosingStopsSets, resModuleLeftConfig,
              resModuleStaysInConfig, resNetSetDone, resNetNoAnswer, resNetRestartNoAnswer,
              resNetRestartRefused})
            QTest::newRow(res.name) << res;
    }
    void addedWindowTextsMatchTheTable()
    {
        QFETCH(TResString, res);
        // Looks in EveryLanguageRes() and not in the built-in table that find() searches, so these
        // texts do not count towards the 122.
        const QList<TLanguageResEntry>& table = EveryLanguageRes();
        const auto entry = std::find_if(table.begin(), table.end(), [&res](const TLanguageResEntry& AEntry) {
            return AEntry.name == QString::fromUtf8(res.name);
        });
        // The iterator may be the end of the table, so this check has to come before the first
        // access.
        QVERIFY2(entry != table.end(), "not in the table");
        QCOMPARE(entry->english, QString::fromUtf8(res.english));
        // A Chinese text equal to the English one would mean the entry was copied and not
        // translated.
        QVERIFY(!entry->chinese.isEmpty() && entry->chinese != entry->english);
    }
};

// Comparing texts needs neither an event loop nor a window, so the test runs without an
// application object.
QTEST_APPLESS_MAIN(TestLanguageRes)
#include "tst_languageres.moc"
