// A tool bar's group separators show only between visible items: a hidden group leaves no empty
// separator behind, and none stands first or last.
#include "uGroupSeparators.h"

#include <QtTest>

class TestGroupSeparators : public QObject
{
    Q_OBJECT

private slots:
    void separatorsShowOnlyBetweenVisibleItems_data()
    {
        // "v" a visible item, "h" a hidden one, "|" a separator; "shown" has one mark per separator.
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("shown");
        QTest::newRow("every group visible") << "v|v|v"
                                             << "11";
        QTest::newRow("a hidden group in the middle") << "v|h|v"
                                                      << "01";
        QTest::newRow("a hidden first group") << "h|v|v"
                                              << "01";
        QTest::newRow("a hidden last group") << "v|v|h"
                                             << "10";
        QTest::newRow("a group visible in part") << "v|hv|v"
                                                 << "11";
        QTest::newRow("separators in a row") << "v||v"
                                             << "01";
        QTest::newRow("nothing visible") << "h|h"
                                         << "0";
        QTest::newRow("a separator first and last") << "|v|"
                                                    << "00";
        QTest::newRow("no separator") << "vhv"
                                      << "";
    }

    void separatorsShowOnlyBetweenVisibleItems()
    {
        QFETCH(QString, bar);
        QFETCH(QString, shown);
        QList<TBarItem> items;
        for (QChar c : bar)
            items.append({c == '|', c == 'v'});
        QString marks;
        for (bool show : SeparatorsShown(items))
            marks += show ? '1' : '0';
        QCOMPARE(marks, shown);
    }
};

QTEST_GUILESS_MAIN(TestGroupSeparators)
#include "tst_groupseparators.moc"
