// The upgrade window's texts: all in the language tables, and following the program's language.
#include "uFrmRenova.h"
#include "uLanguageFile.h"
#include "uLanguageRes.h"
#include "uLocalizer.h"
#include "uRenovaRes.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

class TestRenovaLanguage : public QObject
{
    Q_OBJECT

    static QString ChineseOf(const char* AsName)
    {
        // Searches the tables by resource name. A name that is not found yields a marker instead
        // of an empty string, so a failed comparison says what went wrong.
        for (const TLanguageResEntry& entry : EveryLanguageRes())
            if (entry.name == QLatin1String(AsName))
                return entry.chinese;
        return QStringLiteral("<missing>");
    }

private slots:
    // Compares the English text compiled into each constant with the table entry of the same name,
    // so the two cannot drift apart unnoticed.
    void everyTextIsInTheTablesWithItsEnglish()
    {
        // The list is kept by hand: a new text of the window is checked only once it is added
        // here.
        const TResString texts[] = {resCptRenovaForm,
                                    resCptFwcxLabelComNo,
                                    resProductmodel,
                                    resCptFwcxLabelFirmPath,
                                    resCptFwcxButtonRenova,
                                    resCptFwcxLabelRunFrom,
                                    resFwFileFilter,
                                    resStart,
                                    resPlsWait,
                                    resPortIsOccupied,
                                    resRepower,
                                    resRenovaSuccess,
                                    resFail,
                                    restimerHint,
                                    resSelect,
                                    resPointButton,
                                    resUpStep,
                                    resLoaderMissing,
                                    resLoaderNotStarted,
                                    resLoaderNoResult,
                                    resNotStarted,
                                    resUnsupported,
                                    resModelRefused};
        QHash<QString, QString> english;
        for (const TLanguageResEntry& entry : EveryLanguageRes()) {
            // Has to run before the insert, because QHash::insert replaces an existing value and
            // would hide that two entries share a name.
            QVERIFY2(!english.contains(entry.name), qPrintable("two texts named " + entry.name));
            english.insert(entry.name, entry.english);
        }
        for (const TResString& text : texts)
            QCOMPARE(english.value(QString::fromUtf8(text.name), "<missing>"),
                     QString::fromUtf8(text.english));
    }

    void windowFollowsEveryLanguageSwitch()
    {
        // The language file is written to the test's working directory from the built-in tables,
        // so the test needs no file prepared beforehand.
        const QString fileName = QDir::currentPath() + "/Language.ini";
        QVERIFY(CreateDefaultLanguageFile(fileName));
        TLocalizer localizer(fileName);
        QVERIFY(localizer.Reload());
        // The one window lives through both switches below, so the changed texts prove that an
        // open window is updated, not just a newly built one. It starts in English.
        TfrmRenova form(QDir::currentPath() + "/");
        auto* status = form.findChild<QLabel*>("dxStatusBar1Panel");
        auto* start = form.findChild<QPushButton*>("cxButtonStartUp");
        QCOMPARE(form.windowTitle(), QString("FW Update"));

        // The locale is looked up by its id, so the test does not depend on the order of languages
        // in the file.
        localizer.Activate(localizer.IndexOfLocale(ChineseLocaleId));
        QCOMPARE(form.windowTitle(), ChineseOf("resCptRenovaForm"));
        QCOMPARE(start->text(), QString::fromUtf8("开始升级"));
        QCOMPARE(form.findChild<QLabel*>("cxLabelDevIp")->text(), QString::fromUtf8("运行地址（慎改）:"));
        QCOMPARE(status->text(), QString::fromUtf8("未开始"));
        // The program's own "success" must not stand in for the window's.
        form.SetStatus(sSucceed);
        QCOMPARE(status->text(), QString::fromUtf8("升级成功"));

        // Index -1 selects no language from the file and brings back the built-in English. The
        // trailing blank in the status is part of that text.
        localizer.Activate(-1);
        QCOMPARE(form.windowTitle(), QString("FW Update"));
        QCOMPARE(start->text(), QString("Start Update"));
        QCOMPARE(status->text(), QString("Update success "));
    }
};

QTEST_MAIN(TestRenovaLanguage)
#include "tst_RenovaLanguage.moc"
