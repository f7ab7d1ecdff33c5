// Language names as the user reads them: in the user's own language where Qt knows it.
#include "uLocaleNames.h"

#include <QtTest>

class TestLocaleNames : public QObject
{
    Q_OBJECT
private slots:
    // The name depends on both the id and the user's locale, so the same id appears with different
    // users.
    void namesFollowTheUsersLanguage_data()
    {
        QTest::addColumn<int>("localeId");
        QTest::addColumn<QLocale>("user");
        QTest::addColumn<QString>("name");
        const QLocale chinese(QLocale::Chinese, QLocale::China);
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("Chinese for a Chinese user")
            << 2052 << chinese << QString::fromUtf8("简体中文 (中国)");
        QTest::newRow("German for a German user")
            << 1031 << QLocale(QLocale::German, QLocale::Germany) << QString("Deutsch (Deutschland)");
        // With no Chinese name to show, the result is English and not the language's own "Deutsch
        // (Deutschland)": a reader of Chinese is likelier to know it.
        QTest::newRow("German for a Chinese user: Qt knows no Chinese name")
            << 1031 << chinese << QString("German (Germany)");
        QTest::newRow("Chinese for an English user")
            << 2052 << english << QString("Chinese (Simplified, China)");
        // 12345 matches no locale, so a fixed text takes the place of an empty name.
        QTest::newRow("unknown id") << 12345 << chinese << QString("<unknown>");
    }
    void namesFollowTheUsersLanguage()
    {
        QFETCH(int, localeId);
        QFETCH(QLocale, user);
        QTEST(LocaleDisplayName(localeId, user), "name");
    }
};

QTEST_MAIN(TestLocaleNames)
#include "tst_localenames.moc"
