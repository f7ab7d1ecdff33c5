/*
 * Exercises a module's settings store, where a value lives in two copies: Set checks and
 * normalises it into the pending copy, and ApplyPending moves it to the applied one. Value reads
 * the pending copy, ToText writes the applied one, and FromText and RestoreFactory fill both. The
 * tests build their own state objects and share nothing, so their order does not matter. A
 * parameter table feeds one of them row by row.
 */
#include "ModuleState.h"

#include <QTest>

class TestModuleState : public QObject
{
    Q_OBJECT

private slots:
    void setAcceptsOrRefusesByTheParameterRanges_data();
    void setAcceptsOrRefusesByTheParameterRanges();
    void factoryValuesAreTheDocumentedOnes();
    void setIsPendingUntilApplied();
    void restoreFactoryAppliesAtOnce();
    void textRoundTripKeepsTheAppliedValues();
    void textWithBadLinesKeepsFactoryValuesAndSaysWhy();
};

// Qt Test runs this first and then calls the function of the same name without _data once per row.
// Pairs such as SLOT 500 and 499 sit on both sides of a limit, so moving the limit either way
// fails a row.
void TestModuleState::setAcceptsOrRefusesByTheParameterRanges_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("value");
    // Doubles as the expected verdict: a non-empty text means Set returns true and Value then
    // gives this text, so an accepted but empty value cannot be expressed in this table.
    QTest::addColumn<QString>("stored"); // empty: refused

    QTest::newRow("WMODE FP") << "WMODE"
                              << "FP"
                              << "FP";
    QTest::newRow("WMODE TRANS") << "WMODE"
                                 << "TRANS"
                                 << "TRANS";
    QTest::newRow("WMODE lower case stored upper") << "WMODE"
                                                   << "fp"
                                                   << "FP";
    QTest::newRow("WMODE other word") << "WMODE"
                                      << "FIX"
                                      << "";
    QTest::newRow("WMODE empty") << "WMODE"
                                 << ""
                                 << "";
    // Zero is a legal value here and not a refusal; 11 and -1 are the first values outside the
    // range.
    QTest::newRow("RSNUM 0 switches master/slave off") << "RSNUM"
                                                       << "0"
                                                       << "0";
    QTest::newRow("RSNUM 10") << "RSNUM"
                              << "10"
                              << "10";
    QTest::newRow("RSNUM 11") << "RSNUM"
                              << "11"
                              << "";
    QTest::newRow("RSNUM negative") << "RSNUM"
                                    << "-1"
                                    << "";
    QTest::newRow("TMODE 0") << "TMODE"
                             << "0"
                             << "0";
    QTest::newRow("TMODE 1") << "TMODE"
                             << "1"
                             << "1";
    QTest::newRow("TMODE 2") << "TMODE"
                             << "2"
                             << "";
    QTest::newRow("SLOT 500") << "SLOT"
                              << "500"
                              << "500";
    QTest::newRow("SLOT 30000") << "SLOT"
                                << "30000"
                                << "30000";
    QTest::newRow("SLOT 499") << "SLOT"
                              << "499"
                              << "";
    QTest::newRow("SLOT 30001") << "SLOT"
                                << "30001"
                                << "";
    QTest::newRow("PMODE RUN") << "PMODE"
                               << "RUN"
                               << "RUN";
    QTest::newRow("PMODE WU") << "PMODE"
                              << "WU"
                              << "WU";
    QTest::newRow("PMODE SLEEP") << "PMODE"
                                 << "SLEEP"
                                 << "";
    QTest::newRow("WTM 500") << "WTM"
                             << "500"
                             << "500";
    QTest::newRow("WTM 10000") << "WTM"
                               << "10000"
                               << "10000";
    QTest::newRow("WTM 10001") << "WTM"
                               << "10001"
                               << "";
    // One value carries five comma-separated fields: baud rate, data bits, stop bits, parity and a
    // flow setting. The later refusals spoil one field at a time, so a failing row points to the
    // check that broke.
    QTest::newRow("UART 115200 default") << "UART"
                                         << "115200,8,1,NONE,NFC"
                                         << "115200,8,1,NONE,NFC";
    QTest::newRow("UART 1200 two stop bits even 485") << "UART"
                                                      << "1200,8,2,EVEN,485"
                                                      << "1200,8,2,EVEN,485";
    QTest::newRow("UART lower-case keywords") << "UART"
                                              << "9600,8,1,odd,nfc"
                                              << "9600,8,1,ODD,NFC";
    QTest::newRow("UART baud not in the list") << "UART"
                                               << "230400,8,1,NONE,NFC"
                                               << "";
    QTest::newRow("UART seven data bits") << "UART"
                                          << "9600,7,1,NONE,NFC"
                                          << "";
    QTest::newRow("UART three stop bits") << "UART"
                                          << "9600,8,3,NONE,NFC"
                                          << "";
    QTest::newRow("UART mark parity") << "UART"
                                      << "9600,8,1,MARK,NFC"
                                      << "";
    QTest::newRow("UART flow FC") << "UART"
                                  << "9600,8,1,NONE,FC"
                                  << "";
    QTest::newRow("UART four fields") << "UART"
                                      << "9600,8,1,NONE"
                                      << "";
    // Fields are not trimmed, so a blank after the first comma spoils the whole value.
    QTest::newRow("UART blank inside") << "UART"
                                       << "9600, 8,1,NONE,NFC"
                                       << "";
    QTest::newRow("SPD 1") << "SPD"
                           << "1"
                           << "1";
    QTest::newRow("SPD 10") << "SPD"
                            << "10"
                            << "10";
    QTest::newRow("SPD 0") << "SPD"
                           << "0"
                           << "";
    QTest::newRow("CH 0") << "CH"
                          << "0"
                          << "0";
    QTest::newRow("CH 127") << "CH"
                            << "127"
                            << "127";
    QTest::newRow("CH 128") << "CH"
                            << "128"
                            << "";
    // Numbers are stored in plain decimal form and not as typed, so 007 and 7 end up as the same
    // text and compare equal.
    QTest::newRow("CH leading zero dropped") << "CH"
                                             << "007"
                                             << "7";
    QTest::newRow("CH with a dot") << "CH"
                                   << "1.5"
                                   << "";
    QTest::newRow("ADDR 65535") << "ADDR"
                                << "65535"
                                << "65535";
    QTest::newRow("ADDR 65536") << "ADDR"
                                << "65536"
                                << "";
    QTest::newRow("FEC ON") << "FEC"
                            << "ON"
                            << "ON";
    QTest::newRow("FEC OFF") << "FEC"
                             << "OFF"
                             << "OFF";
    QTest::newRow("FEC 1") << "FEC"
                           << "1"
                           << "";
    QTest::newRow("PWR 10") << "PWR"
                            << "10"
                            << "10";
    QTest::newRow("PWR 20") << "PWR"
                            << "20"
                            << "20";
    // A value below 10 is refused, not raised to 10: Set leaves the old value alone instead of
    // clamping.
    QTest::newRow("PWR 9") << "PWR"
                           << "9"
                           << "";
    QTest::newRow("PWR 21") << "PWR"
                            << "21"
                            << "";
    QTest::newRow("KEY 32 hex digits stored upper") << "KEY"
                                                    << "00112233445566778899aabbccddeeff"
                                                    << "00112233445566778899AABBCCDDEEFF";
    QTest::newRow("KEY 31 digits") << "KEY"
                                   << "0011223344556677889900AABBCCDDE"
                                   << "";
    // This text has the full 32 characters, so its length is right and the refusal comes from the
    // final G alone.
    QTest::newRow("KEY not hex") << "KEY"
                                 << "0011223344556677889900AABBCCDDEG"
                                 << "";
    // Value is asked about this word as well, and has to give the same answer before and after the
    // refused Set.
    QTest::newRow("unknown word") << "BAUD"
                                  << "9600"
                                  << "";
}

void TestModuleState::setAcceptsOrRefusesByTheParameterRanges()
{
    QFETCH(QString, word);
    QFETCH(QString, value);
    QFETCH(QString, stored);

    TModuleState state;
    // Read before Set, so a refusal can be shown to leave the earlier value in place. A fresh
    // state holds factory values: for CH with 128 this is 20, and 20 must still be there
    // afterwards.
    const QString before = state.Value(word);
    QCOMPARE(state.Set(word, value), !stored.isEmpty());
    QCOMPARE(state.Value(word), stored.isEmpty() ? before : stored);
}

void TestModuleState::factoryValuesAreTheDocumentedOnes()
{
    const TModuleState state;
    // Order matters as well as content, because list is compared with list in the order of
    // Words(). A new parameter therefore needs an entry at the matching position here.
    const QStringList expected{"WMODE=TRANS",
                               "RSNUM=3",
                               "TMODE=0",
                               "SLOT=1000",
                               "PMODE=RUN",
                               "WTM=2000",
                               "UART=115200,8,1,NONE,NFC",
                               "SPD=5",
                               "CH=20",
                               "ADDR=0",
                               "FEC=OFF",
                               "PWR=20",
                               "KEY=00000000000000000000000000000000"};
    QStringList actual;
    for (const QString& word : TModuleState::Words())
        actual << word + "=" + state.Value(word);
    QCOMPARE(actual, expected);
}

void TestModuleState::setIsPendingUntilApplied()
{
    TModuleState state;
    QVERIFY(state.Set("CH", "33"));
    QCOMPARE(state.Value("CH"), QString("33"));
    QCOMPARE(state.Applied().value("CH"), QString("20"));
    QVERIFY(state.ApplyPending());
    QCOMPARE(state.Applied().value("CH"), QString("33"));
    // The result reports a change, not success: with pending and applied already equal, false is
    // the normal answer.
    QVERIFY2(!state.ApplyPending(), "nothing changed the second time");
}

void TestModuleState::restoreFactoryAppliesAtOnce()
{
    TModuleState state;
    state.Set("PWR", "12");
    state.ApplyPending();
    // From here PWR 12 is applied while CH 1 is still pending, so RestoreFactory has to reset both
    // copies to pass the two comparisons below.
    state.Set("CH", "1");
    QVERIFY(state.RestoreFactory());
    QCOMPARE(state.Applied(), TModuleState::FactoryValues());
    QCOMPARE(state.Pending(), TModuleState::FactoryValues());
    // As with ApplyPending, true stands for a change, and the second call finds the factory values
    // already in place.
    QVERIFY(!state.RestoreFactory());
}

void TestModuleState::textRoundTripKeepsTheAppliedValues()
{
    TModuleState state;
    state.Set("WMODE", "FP");
    state.Set("KEY", "FFEEDDCCBBAA99887766554433221100");
    state.ApplyPending();
    state.Set("CH", "99"); // pending only: not part of the file

    const QString text = state.ToText();
    // The newlines on both sides demand a whole line, and also that something stands before WMODE,
    // although it is the first word in Words().
    QVERIFY(text.contains("\nWMODE=FP\n"));
    QVERIFY(text.contains("\nCH=20\n"));
    QStringList errors;
    const TModuleState read = TModuleState::FromText(text, &errors);
    QCOMPARE(errors, QStringList());
    QCOMPARE(read.Applied(), state.Applied());
    // Loading fills both copies, so a freshly read state has nothing waiting to be applied.
    QCOMPARE(read.Pending(), state.Applied());
}

void TestModuleState::textWithBadLinesKeepsFactoryValuesAndSaysWhy()
{
    QStringList errors;
    // Traced by line: 1 is a comment and 2 is blank, both skipped without complaint; 3 is out of
    // range for CH; 4 is accepted despite the blanks around the equals sign; 5 has no equals sign;
    // 6 names an unknown word. That leaves three errors, and the good line still counts.
    const TModuleState read =
        TModuleState::FromText("# comment\n\nCH=200\nPWR = 15\nnonsense\nBAUD=1\n", &errors);
    QCOMPARE(read.Value("CH"), QString("20"));
    QCOMPARE(read.Value("PWR"), QString("15"));
    QCOMPARE(errors.size(), 3);
    QVERIFY(errors[0].startsWith("line 3 "));
}

// Generates a main without an application object, which is enough because no test needs an event
// loop. The moc file is included below because the Q_OBJECT class is declared in this source file.
QTEST_APPLESS_MAIN(TestModuleState)
#include "tst_ModuleState.moc"
