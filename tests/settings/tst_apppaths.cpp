// The XDG base-directory variables as the settings and the records read them.
#include "uAppPaths.h"

#include <QDir>
#include <QtTest>

class TestAppPaths : public QObject
{
    Q_OBJECT
private slots:
    void xdgHome_data()
    {
        QTest::addColumn<QByteArray>("value"); // null: unset
        QTest::addColumn<QString>("folder");
        const QString home = QDir::homePath();
        QTest::newRow("unset") << QByteArray() << home + "/.config";
        QTest::newRow("empty") << QByteArray("") << home + "/.config";
        QTest::newRow("absolute") << QByteArray("/srv/station/config") << "/srv/station/config";
        // Relative to the working folder, it would move with every start from another folder.
        QTest::newRow("relative ignored") << QByteArray("station/config") << home + "/.config";
        QTest::newRow("dot ignored") << QByteArray(".") << home + "/.config";
    }
    void xdgHome()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, folder);
        const QByteArray was = qgetenv("XDG_CONFIG_HOME");
        if (value.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", value);
        const QString found = XdgHome("XDG_CONFIG_HOME", QStringLiteral(".config"));
        qputenv("XDG_CONFIG_HOME", was);
        QCOMPARE(found, folder);
    }
};

QTEST_GUILESS_MAIN(TestAppPaths)
#include "tst_apppaths.moc"
