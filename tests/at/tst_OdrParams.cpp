/*
 * Checks how a parameter list joins its items' values into one comma text and spreads such a text
 * back over the items, and how a single parameter keeps its default, queried and changed values
 * apart. The tests write on one side, through items or through the whole list, and read on the
 * other. Quoting is tried in each direction and then as a round trip. Functions ending in _data
 * fill the table whose rows Qt Test feeds to the test of the same name.
 */
#include "uParam.h"

#include <QTest>

namespace {

// Writing a text to the list creates no items, so tests that spread a text must add the items
// first.
void AddItems(TOdrParams& AParams, int ACount)
{
    for (int i = 0; i < ACount; ++i)
        AParams.Add();
}

// Reads item by item instead of through the composed text, so quoting can't blur which item holds
// which value.
QStringList ChangedValues(const TOdrParams& AParams)
{
    QStringList values;
    for (int i = 0; i < AParams.Count(); ++i)
        values << AParams.Items(i)->sParamChanged();
    return values;
}

} // namespace

class TestOdrParams : public QObject
{
    Q_OBJECT

private slots:
    void composesChangedValuesAsCommaText_data();
    void composesChangedValuesAsCommaText();
    void distributesCommaTextOverTheItems_data();
    void distributesCommaTextOverTheItems();
    void composedTextWrittenBackGivesTheSameValues();
    void defaultAndChangedTextsUseTheirOwnSlots();
    void indexedAccessorReadsDefaultAndWritesNothingForOtherIndexes();
    void itemIsChangedWhenQueriedAndChangedDifferExactly_data();
    void itemIsChangedWhenQueriedAndChangedDifferExactly();
    void listIsChangedWhenAnyItemIs();
    void emptyListAcceptsWritesAndReadsEmpty();
    void queriedTextIsKeptWholeAndNeverComposed();
};

void TestOdrParams::composesChangedValuesAsCommaText_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain values") << QStringList{"115200", "8", "1"} << "115200,8,1";
    QTest::newRow("space quoted") << QStringList{"a b"} << "\"a b\"";
    QTest::newRow("comma quoted") << QStringList{"x,y", "z"} << "\"x,y\",z";
    // The value say "hi" has its two inner quotes doubled and is then wrapped in a pair of its
    // own.
    QTest::newRow("quote quoted and doubled") << QStringList{"say \"hi\""} << "\"say \"\"hi\"\"\"";
    QTest::newRow("control character quoted") << QStringList{"a\tb", "c"} << "\"a\tb\",c";
    QTest::newRow("empty values stay empty between commas") << QStringList{"1", "", "3"} << "1,,3";
    // A lone empty value is written as two quotes, which keeps it distinct from a list without
    // items, whose text is empty.
    QTest::newRow("only value empty reads as two quotes") << QStringList{""} << "\"\"";
}

void TestOdrParams::composesChangedValuesAsCommaText()
{
    QFETCH(QStringList, values);
    QFETCH(QString, expected);

    TOdrParams params;
    for (const QString& value : values)
        params.Add()->SetsParamChanged(value);
    QCOMPARE(params.sParamsChanged(), expected);
}

void TestOdrParams::distributesCommaTextOverTheItems_data()
{
    QTest::addColumn<int>("itemCount");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // The third item has no value in the text and is emptied; it does not keep what it held
    // before.
    QTest::newRow("missing values become empty") << 3 << "9600,7" << QStringList{"9600", "7", ""};
    QTest::newRow("surplus values dropped") << 2 << "1,2,3" << QStringList{"1", "2"};
    QTest::newRow("quoted value keeps its comma") << 2 << "\"x,y\",z" << QStringList{"x,y", "z"};
    // Only commas separate values, and spaces are not trimmed, so the second item keeps its
    // leading space. Composing quotes a value with a space, but reading doesn't require it.
    QTest::newRow("space is an ordinary character") << 2 << "a b, c" << QStringList{"a b", " c"};
    QTest::newRow("doubled quote reads as one") << 1 << "\"a\"\"b\"" << QStringList{"a\"b"};
    // Without a closing quote the comma belongs to the value, so the first item takes a,b and
    // nothing is left for the second.
    QTest::newRow("unclosed quote takes the rest") << 2 << "\"a,b" << QStringList{"a,b", ""};
    QTest::newRow("trailing comma adds an empty value") << 3 << "1,2," << QStringList{"1", "2", ""};
    QTest::newRow("empty text empties every item") << 2 << "" << QStringList{"", ""};
}

void TestOdrParams::distributesCommaTextOverTheItems()
{
    QFETCH(int, itemCount);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    TOdrParams params;
    AddItems(params, itemCount);
    // Seeds each item with a value that is in none of the texts, so an item the setter skipped is
    // noticed.
    for (int i = 0; i < itemCount; ++i)
        params.Items(i)->SetsParamChanged("old");
    params.SetsParamsChanged(text);
    QCOMPARE(ChangedValues(params), expected);
}

void TestOdrParams::composedTextWrittenBackGivesTheSameValues()
{
    // Values that could be lost or split on the way: a space, a comma, a lone quote, an empty
    // text, a leading space and a line break. The lone quote travels as four quotes: doubled, then
    // wrapped.
    const QStringList values{"a b", "x,y", "\"", "", " lead", "\r\n"};
    TOdrParams source;
    for (const QString& value : values)
        source.Add()->SetsParamChanged(value);

    TOdrParams target;
    AddItems(target, int(values.size()));
    target.SetsParamsChanged(source.sParamsChanged());
    QCOMPARE(ChangedValues(target), values);
}

void TestOdrParams::defaultAndChangedTextsUseTheirOwnSlots()
{
    TOdrParams params;
    AddItems(params, 2);
    params.SetsParamsDef("1,2");
    params.SetsParamsChanged("3,4");

    QCOMPARE(params.sParamsDef(), QString("1,2"));
    QCOMPARE(params.sParamsChanged(), QString("3,4"));
    QCOMPARE(params.Items(1)->sParamDef(), QString("2"));
    // Neither of the two writes may reach the queried slot, which still has its initial empty
    // text.
    QCOMPARE(params.Items(1)->sParamQueried(), QString());
}

void TestOdrParams::indexedAccessorReadsDefaultAndWritesNothingForOtherIndexes()
{
    TOdrParam param;
    param.SetParamValue(pvDef, "def");
    param.SetParamValue(pvQueried, "queried");
    param.SetParamValue(pvChanged, "changed");
    // 2 and -2 name no slot: writing there is dropped without an error, and reading there falls
    // back to the default value.
    param.SetParamValue(2, "lost");
    param.SetParamValue(-2, "lost");

    QCOMPARE(param.sParamDef(), QString("def"));
    QCOMPARE(param.sParamQueried(), QString("queried"));
    QCOMPARE(param.sParamChanged(), QString("changed"));
    QCOMPARE(param.GetParamValue(2), QString("def"));
    QCOMPARE(param.GetParamValue(-2), QString("def"));
}

void TestOdrParams::itemIsChangedWhenQueriedAndChangedDifferExactly_data()
{
    QTest::addColumn<QString>("queried");
    QTest::addColumn<QString>("changed");
    QTest::addColumn<bool>("expected");

    QTest::newRow("same value") << "FP"
                                << "FP" << false;
    QTest::newRow("case differs") << "FP"
                                  << "fp" << true;
    // The comparison neither trims nor folds case, so one extra space counts as a change.
    QTest::newRow("trailing space differs") << "FP"
                                            << "FP " << true;
    QTest::newRow("both empty") << ""
                                << "" << false;
}

void TestOdrParams::itemIsChangedWhenQueriedAndChangedDifferExactly()
{
    QFETCH(QString, queried);
    QFETCH(QString, changed);
    QFETCH(bool, expected);

    TOdrParam param;
    param.SetsParamQueried(queried);
    param.SetsParamChanged(changed);
    QCOMPARE(param.bIsChanged(), expected);
}

void TestOdrParams::listIsChangedWhenAnyItemIs()
{
    TOdrParams params;
    QVERIFY(!params.bIsParamsChanged());
    AddItems(params, 2);
    QVERIFY(!params.bIsParamsChanged());
    // The queried value of this item is still empty, so "x" makes it differ; one such item is
    // enough for the whole list.
    params.Items(1)->SetsParamChanged("x");
    QVERIFY(params.bIsParamsChanged());
}

void TestOdrParams::emptyListAcceptsWritesAndReadsEmpty()
{
    TOdrParams params;
    // With no items the values have nowhere to go: the list doesn't grow, and the text reads back
    // empty.
    params.SetsParamsChanged("1,2");
    params.SetsParamsDef("3");
    QCOMPARE(params.Count(), 0);
    QCOMPARE(params.sParamsChanged(), QString());
    QCOMPARE(params.sParamsDef(), QString());
}

void TestOdrParams::queriedTextIsKeptWholeAndNeverComposed()
{
    TOdrParams params;
    AddItems(params, 2);
    // Unlike the default and changed texts, the queried text is stored as it came: all five values
    // are kept although there are two items, and the items' own queried values stay empty.
    params.SetsParamsQueried("115200,8,1,NONE,NFC");

    QCOMPARE(params.sParamsQueried(), QString("115200,8,1,NONE,NFC"));
    QCOMPARE(params.Items(0)->sParamQueried(), QString());
}

QTEST_APPLESS_MAIN(TestOdrParams)
#include "tst_OdrParams.moc"
