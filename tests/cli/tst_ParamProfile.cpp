// The parameter words with the values each takes, and the profile files built on them.
#include "uParamProfile.h"
#include "uParamRules.h"

#include <QFile>
#include <QtTest>

// Each slot drives one layer of the profile code. CheckParamValue judges a single value and turns
// it into canonical form; ReadParamProfile applies such rules to a whole text and numbers its
// errors; ParamValuesForUnit fills in {n} for one module; SaveParamProfile and LoadParamProfile
// move the same values through a file. Values stay unexpanded text such as "{n+1}" from reading to
// saving, and only the per-unit step turns them into numbers. The file tests write to the working
// directory under relative names.
class TestParamProfile : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before the slot of the same name and runs that slot once for each row. An
    // empty third column stands for refusal, so a row cannot express an accepted empty value.
    void valuesAreCheckedAndPutInTheModulesForm_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("canonical"); // empty: refused

        QTest::newRow("keyword in any case") << "WMODE"
                                             << "trans"
                                             << "TRANS";
        QTest::newRow("keyword outside the list") << "WMODE"
                                                  << "FIX"
                                                  << "";
        QTest::newRow("resend count 0 switches master/slave off") << "RSNUM"
                                                                  << "0"
                                                                  << "0";
        QTest::newRow("resend count above 10") << "RSNUM"
                                               << "11"
                                               << "";
        // The accepted value is the canonical text rather than the typed one, so "007" and "7" end
        // up as the same setting.
        QTest::newRow("leading zeros dropped") << "CH"
                                               << "007"
                                               << "7";
        QTest::newRow("channel 127 is the last") << "CH"
                                                 << "127"
                                                 << "127";
        QTest::newRow("channel 128") << "CH"
                                     << "128"
                                     << "";
        QTest::newRow("negative number") << "CH"
                                         << "-1"
                                         << "";
        QTest::newRow("blank inside a number") << "CH"
                                               << "1 2"
                                               << "";
        // The number exceeds what 32 bits can hold (4294967295), so a conversion that wrapped
        // round could land inside the range; it has to be refused instead.
        QTest::newRow("huge number") << "ADDR"
                                     << "99999999999999"
                                     << "";
        QTest::newRow("address 65535") << "ADDR"
                                       << "65535"
                                       << "65535";
        QTest::newRow("interval below 500") << "SLOT"
                                            << "499"
                                            << "";
        QTest::newRow("wake-up 10000") << "WTM"
                                       << "10000"
                                       << "10000";
        QTest::newRow("power 9") << "PWR"
                                 << "9"
                                 << "";
        QTest::newRow("speed 10") << "SPD"
                                  << "10"
                                  << "10";
        // Only the letters of the parity field change; the five comma-separated fields keep their
        // order and their number. The rows below break one field at a time.
        QTest::newRow("uart lower case") << "UART"
                                         << "9600,8,2,even,485"
                                         << "9600,8,2,EVEN,485";
        QTest::newRow("uart with four fields") << "UART"
                                               << "9600,8,1,NONE"
                                               << "";
        QTest::newRow("uart baud not in the list") << "UART"
                                                   << "230400,8,1,NONE,NFC"
                                                   << "";
        QTest::newRow("uart seven data bits") << "UART"
                                              << "9600,7,1,NONE,NFC"
                                              << "";
        QTest::newRow("empty value") << "FEC"
                                     << ""
                                     << "";
        QTest::newRow("data key is no parameter word") << "KEY"
                                                       << "00"
                                                       << "";
        // Values are folded to upper case, words are not. Profile lines may still say "wmode", so
        // that folding belongs to the reader and not to this check.
        QTest::newRow("word in lower case is no word") << "ch"
                                                       << "5"
                                                       << "";
    }
    void valuesAreCheckedAndPutInTheModulesForm()
    {
        QFETCH(QString, word);
        QFETCH(QString, value);
        QFETCH(QString, canonical);
        QString why;
        const auto checked = CheckParamValue(word, value, &why);
        // A refused value has no result and becomes an empty string here, which matches the empty
        // column.
        QCOMPARE(checked.value_or(QString()), canonical);
        // The reason must be set exactly when the value is refused. This also catches an empty
        // string returned as accepted, which the comparison above would let through.
        QCOMPARE(why.isEmpty(), !canonical.isEmpty());
    }

    void refusalSaysWhatTheWordTakes()
    {
        // One string serves all three calls. The exact comparisons hold only if each refusal
        // replaces the earlier text instead of adding to it.
        QString why;
        CheckParamValue("CH", "200", &why);
        QCOMPARE(why, QStringLiteral("CH must be a whole number from 0 to 127"));
        CheckParamValue("UART", "9600,8,1,MARK,NFC", &why);
        QCOMPARE(why, QStringLiteral("UART parity must be NONE, EVEN or ODD"));
        CheckParamValue("XYZ", "1", &why);
        QVERIFY(why.startsWith(QStringLiteral("XYZ is no parameter word; the words are WMODE, RSNUM,")));
    }

    void profileTakesCommentsBlankLinesAndAnyLineEnd()
    {
        // The text mixes a byte order mark, both comment signs, CRLF and LF ends, blanks around
        // word and value, and a last line with no end at all. The mark must go first, or the first
        // line would not begin with "#".
        const QString text = QStringLiteral("\uFEFF# production line 3\r\n"
                                            "; channel plan\r\n"
                                            "\r\n"
                                            "  wmode = TRANS \r\n"
                                            "CH=5\r\n"
                                            "UART=9600,8,1,NONE,NFC\n"
                                            "ADDR={n+100}");
        TParamValues values;
        QList<TProfileError> errors;
        QVERIFY(ReadParamProfile(text, values, errors));
        QVERIFY(errors.isEmpty());
        QCOMPARE(values,
                 (TParamValues{
                     {"WMODE", "TRANS"}, {"CH", "5"}, {"UART", "9600,8,1,NONE,NFC"}, {"ADDR", "{n+100}"}}));
    }

    void everyBadLineIsReportedWithItsNumber()
    {
        const QString text = QStringLiteral("CH=5\n"
                                            "just text\n"
                                            "POWER=20\n"
                                            "ch=6\n"
                                            "PWR=30\n"
                                            "ADDR={m}\n"
                                            "SLOT={n+1\n"
                                            "=5\n");
        TParamValues values;
        QList<TProfileError> errors;
        QVERIFY(!ReadParamProfile(text, values, errors));
        QStringList texts;
        for (const TProfileError& error : errors)
            texts << error.Text();
        // Comparing whole lists fixes the order and the count too. The line end after "=5" opens
        // no ninth line that would be reported, and the reader's range message also quotes the
        // offending value.
        QCOMPARE(texts,
                 (QStringList{
                     "line 2: expected WORD=value, not \"just text\"",
                     "line 3: POWER is no parameter word; the words are WMODE, RSNUM, TMODE, SLOT, PMODE, "
                     "WTM, UART, SPD, CH, ADDR, FEC, PWR",
                     "line 4: CH given twice (first on line 1)",
                     "line 5: PWR must be a whole number from 10 to 20, not \"30\"",
                     "line 6: unknown unit variable \"{m}\": use {n}, {n+K} or {n-K}",
                     "line 7: unmatched brace in \"{n+1\"",
                     "line 8: expected WORD=value, not \"=5\"",
                 }));
    }

    void unitVariablesCountUpPerModule_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("expected"); // empty: refused for that unit

        QTest::newRow("n itself") << "{n}" << 4 << "4";
        QTest::newRow("offset") << "{n+100}" << 3 << "103";
        QTest::newRow("below zero") << "{n-1}" << 0 << "";
        // Unit 1 gives 1 + 65535 = 65536, one past the highest address accepted above. The same
        // profile value can therefore suit one unit and fail for a later one.
        QTest::newRow("past the range on a later unit") << "{n+65535}" << 1 << "";
        // The number is put in as text and not added: "1" followed by unit 2 reads "12".
        QTest::newRow("inside a value") << "1{n}" << 2 << "12";
    }
    void unitVariablesCountUpPerModule()
    {
        QFETCH(QString, value);
        QFETCH(int, unit);
        QFETCH(QString, expected);
        TParamValues result;
        QStringList errors;
        const bool ok = ParamValuesForUnit({{"ADDR", value}}, unit, result, errors);
        QCOMPARE(ok, !expected.isEmpty());
        // For a refused unit this also demands that no unusable address is left in the result,
        // since a missing entry yields an empty string.
        QCOMPARE(result.value("ADDR"), expected);
        QCOMPARE(errors.isEmpty(), ok);
    }

    void savedProfileReadsBackTheSameValues()
    {
        const TParamValues values{
            {"PWR", "20"}, {"WMODE", "FP"}, {"UART", "115200,8,1,NONE,NFC"}, {"ADDR", "{n+1}"}};
        QString error;
        QVERIFY2(SaveParamProfile("saved.profile", values, &error), qPrintable(error));
        QFile file("saved.profile");
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The words come out in the order of the word list, not in the order given above, where
        // PWR stands first. The file is opened without text translation, so a stray carriage
        // return would fail the comparison. The heading starts with "#" and is skipped on reading.
        QCOMPARE(file.readAll(), QByteArray("# Tarvo parameter profile: one WORD=value line per parameter\n"
                                            "WMODE=FP\nUART=115200,8,1,NONE,NFC\nADDR={n+1}\nPWR=20\n"));
        TParamValues read;
        QList<TProfileError> errors;
        QVERIFY(LoadParamProfile("saved.profile", read, errors));
        QCOMPARE(read, values);
    }

    void saveRefusesWhatCouldNotBeReadBack()
    {
        QString error;
        QVERIFY(!SaveParamProfile("bad.profile", {{"KEY", "00"}}, &error));
        QVERIFY(error.startsWith("KEY is no parameter word"));
        // Written as it stands, this value would become two lines, CH=5 and PWR=10, and so read
        // back as a second parameter nobody had set.
        QVERIFY(!SaveParamProfile("bad.profile", {{"CH", "5\nPWR=10"}}, &error));
        QCOMPARE(error, QStringLiteral("the value of CH holds a line break"));
        // Both refusals must come before the file is created, so that no empty or partial profile
        // is left behind.
        QVERIFY(!QFile::exists("bad.profile"));
        // Here the values are fine and the folder is absent: saving reports the failure and does
        // not create the folder.
        QVERIFY(!SaveParamProfile("no-such-folder/p.profile", {{"CH", "5"}}, &error));
        QVERIFY(error.startsWith("cannot write profile"));
    }

    void missingOrBinaryFileIsOneError()
    {
        TParamValues values;
        QList<TProfileError> errors;
        QVERIFY(!LoadParamProfile("missing.profile", values, errors));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().iLine, 0);
        QVERIFY(errors.first().Text().startsWith("cannot read profile \"missing.profile\""));

        QFile binary("binary.profile");
        QVERIFY(binary.open(QIODevice::WriteOnly));
        binary.write("CH=5\n\xff\xfe\x80\n");
        binary.close();
        // Emptied so that first() below is the error of this call and not the one left by the
        // missing file.
        errors.clear();
        QVERIFY(!LoadParamProfile("binary.profile", values, errors));
        QCOMPARE(errors.first().Text(), QStringLiteral("profile \"binary.profile\" is no UTF-8 text"));
    }
};

QTEST_APPLESS_MAIN(TestParamProfile)
#include "tst_ParamProfile.moc"
