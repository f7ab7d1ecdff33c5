/*
 * Calls ParseSimOptions with argument lists built in place and checks the options or the error
 * text that come back. The result tests false when there are no options to run with, and the error
 * string then tells a refusal from a request for help. Each test parses into its own local
 * variables, so the tests share no state and need no order. The refusals are table driven: the
 * method ending in _data fills the rows, and its namesake runs once for each of them.
 */
#include "SimOptions.h"

#include <QTest>

class TestSimOptions : public QObject
{
    Q_OBJECT

private slots:
    void noArgumentsPlayOneSerialModuleWithDefaults()
    {
        QString error;
        const auto options = ParseSimOptions({}, &error);
        QVERIFY(options);
        // With no network address given, the serial module is what remains to play, so playPty
        // must be on by itself.
        QVERIFY(options->playPty);
        QCOMPARE(options->baud, 115200);
        // The cast gives QCOMPARE the same type on both sides, as a bare literal would be an int.
        QCOMPARE(options->udpPort, quint16(48899));
        QCOMPARE(options->searchWord, QString("TARVO-SRCH"));
        QCOMPARE(options->misbehaviour.garbageSeconds, 10);
        QVERIFY(options->udpAddresses.isEmpty());
    }

    void switchesReachTheirFields()
    {
        QString error;
        // --silent and --udp-refuse for module 4 appear twice: a repeat must add to the earlier
        // words, not replace them.
        const auto options = ParseSimOptions({"--baud",
                                              "9600",
                                              "--echo",
                                              "--split-ms",
                                              "300",
                                              "--silent",
                                              "ch,z",
                                              "--silent",
                                              "VER",
                                              "--late-ms",
                                              "50",
                                              "--no-handshake",
                                              "--unplug-after-ms",
                                              "800",
                                              "--nid",
                                              "ABCD",
                                              "--refuse",
                                              "pwr",
                                              "--udp-refuse",
                                              "4:ch,addr",
                                              "--udp-refuse",
                                              "4:fec",
                                              "--udp-silent",
                                              "1:z",
                                              "--udp-fw-version",
                                              "2:V2.0.0",
                                              "--restart-answer-ms",
                                              "2500",
                                              "--vanish-after-restart",
                                              "--handshake-split-ms",
                                              "250",
                                              "--handshake-leftover"},
                                             &error);
        // Stops here if parsing failed, before options is dereferenced, and prints the parser's
        // reason.
        QVERIFY2(options, qPrintable(error));
        QCOMPARE(options->baud, 9600);
        QVERIFY(options->misbehaviour.echo);
        QCOMPARE(options->misbehaviour.splitMs, 300);
        // "ch,z" is split at the comma and upper-cased, then the later VER is appended, which
        // gives CH, Z, VER in that order.
        QCOMPARE(options->misbehaviour.silentWords, (QStringList{"CH", "Z", "VER"}));
        QCOMPARE(options->misbehaviour.lateMs, 50);
        QVERIFY(options->misbehaviour.noHandshake);
        QCOMPARE(options->misbehaviour.unplugAfterMs, 800);
        QCOMPARE(options->misbehaviour.restartAnswerMs, 2500);
        QVERIFY(options->misbehaviour.vanishAfterRestart);
        QCOMPARE(options->misbehaviour.handshakeSplitMs, 250);
        QVERIFY(options->misbehaviour.handshakeLeftover);
        QCOMPARE(options->identity.nodeId, QString("ABCD"));
        QCOMPARE(options->misbehaviour.refusedWords, QStringList{"PWR"});
        // The number before the colon is the key, so 4:ch,addr and 4:fec end up in one list under
        // 4.
        QCOMPARE(options->misbehaviour.moduleRefusals.value(4), (QStringList{"CH", "ADDR", "FEC"}));
        QCOMPARE(options->misbehaviour.moduleSilences.value(1), QStringList{"Z"});
        // Comparing the whole hash also catches an entry made for a module that was not named.
        QCOMPARE(options->moduleVersions, (QHash<int, QString>{{2, "V2.0.0"}}));
    }

    void networkModulesAloneLeaveThePtyOut()
    {
        QString error;
        auto options = ParseSimOptions(
            {"--udp-modules", "3", "--udp-base-ip", "10.0.0.254", "--udp-addr", "127.0.0.9"}, &error);
        QVERIFY2(options, qPrintable(error));
        QCOMPARE(options->udpAddresses, (QStringList{"10.0.0.254", "10.0.0.255", "10.0.1.0", "127.0.0.9"}));
        // Naming network addresses switches the serial module off, and an explicit --pty, as
        // below, brings it back beside them.
        QVERIFY(!options->playPty);
        options = ParseSimOptions({"--udp-addr", "127.0.0.9", "--pty"}, &error);
        QVERIFY(options && options->playPty);
    }

    void badValuesAreRefusedWithAReason_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reasonPart");
        QTest::newRow("baud not a number") << QStringList{"--baud", "fast"} << "--baud";
        QTest::newRow("negative pause") << QStringList{"--late-ms", "-5"} << "--late-ms";
        // 70000 does not fit the 16-bit port field; cut down to it, it would become 4464, so the
        // range has to be checked before the conversion.
        QTest::newRow("port too large") << QStringList{"--udp-port", "70000"} << "--udp-port";
        QTest::newRow("range past the last address")
            << QStringList{"--udp-modules", "3", "--udp-base-ip", "255.255.255.254"} << "--udp-base-ip";
        QTest::newRow("address no IPv4") << QStringList{"--udp-addr", "::1"} << "--udp-addr";
        // A module number alone is refused, because there is no colon and word list to say what to
        // refuse.
        QTest::newRow("refusal without words") << QStringList{"--udp-refuse", "3"} << "--udp-refuse";
        QTest::newRow("silence without a module") << QStringList{"--udp-silent", "x:Z"} << "--udp-silent";
        QTest::newRow("version without text") << QStringList{"--udp-fw-version", "3:"} << "--udp-fw-version";
        // The expected part leaves out the dashes, so the test does not depend on how the message
        // writes an unknown switch.
        QTest::newRow("unknown switch") << QStringList{"--fast"} << "fast";
        QTest::newRow("stray argument") << QStringList{"extra"} << "extra";
    }

    void badValuesAreRefusedWithAReason()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reasonPart);
        QString error;
        QVERIFY(!ParseSimOptions(arguments, &error));
        // Only a part of the message is compared, so its wording may change as long as it still
        // names the argument at fault.
        QVERIFY2(error.contains(reasonPart), qPrintable(error));
    }

    void helpIsNoErrorAndListsEverySwitch()
    {
        // The string starts non-empty so that the check below proves the parser clears it. No
        // options with an empty error is how a caller recognises --help.
        QString error = "x";
        QVERIFY(!ParseSimOptions({"--help"}, &error));
        QVERIFY(error.isEmpty());
        const QString help = SimHelpText();
        // The names are written out by hand, so a new switch is checked here only once it is added
        // to the list.
        for (const char* name :
             {"--link",         "--state",           "--baud",        "--stdin-lifeline", "--echo",
              "--split-ms",     "--silent",          "--late-ms",     "--garbage-bps",    "--garbage-seconds",
              "--no-handshake", "--unplug-after-ms", "--udp-modules", "--udp-base-ip",    "--udp-addr",
              "--search-word",  "--name-with-space", "--quoted-name", "--swap-name-mac",  "--bad-ip"})
            QVERIFY2(help.contains(name), name);
    }
};

// No application object is created, so ParseSimOptions and SimHelpText must work without one here.
// The moc include after it is needed because the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(TestSimOptions)
#include "tst_SimOptions.moc"
