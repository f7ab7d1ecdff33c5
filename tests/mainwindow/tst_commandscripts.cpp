// Script files of the command-script panel without the window: reading lines into rows, writing
// rows as lines, and the delay of a run.
#include "uCommandScripts.h"

#include <QRandomGenerator>
#include <QtTest>

using TRowMap = QMap<int, TCommandRow>; // the rows a script fills; every other row stays clear
// The alias is needed here: the comma in QMap<int, TCommandRow> would split the macro's argument.
// The declaration lets the map travel through QVariant, which addColumn and QFETCH rely on.
Q_DECLARE_METATYPE(TRowMap)

namespace {

// Line k carries k in the third field, a tick, and k * 10 in the last, the delay. For k = 2 and
// "x" the line is "true|x|2|false|20" with CR LF after it, so every row can be told from its
// neighbours by its delay.
QByteArray lines(int count, const char* command)
{
    QByteArray text;
    for (int k = 0; k < count; ++k)
        text += QByteArray("true|") + command + '|' + QByteArray::number(k) + "|false|" +
                QByteArray::number(k * 10) + "\r\n";
    return text;
}

// The rows that lines() must produce when read, so the two have to change together. The third
// field was written as a number: 0 reads as an unset tick and any other number as a set one, hence
// k != 0.
TRowMap numberedRows(int count, const QString& command)
{
    TRowMap rows;
    for (int k = 0; k < count; ++k)
        rows[k] = {true, command, k != 0, false, QString::number(k * 10)};
    return rows;
}

// The marker for a file that cannot be opened differs from any content expected here, so such a
// failure shows up in the comparison instead of passing for an empty file.
QByteArray readFile(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestCommandScripts : public QObject
{
    Q_OBJECT

private slots:
    void readsLinesIntoRows_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<TRowMap>("rows");
        QTest::addColumn<QString>("error");

        QTest::newRow("five fields fill the row") << QByteArray("true|AT+VER|false|true|500")
                                                  << TRowMap{{0, {true, "AT+VER", false, true, "500"}}} << "";
        QTest::newRow("empty fields count")
            << QByteArray("true||false|false|") << TRowMap{{0, {true, "", false, false, ""}}} << "";
        QTest::newRow("a blank stays in the command")
            << QByteArray("true|AT+KEY=ab cd|false|true|500")
            << TRowMap{{0, {true, "AT+KEY=ab cd", false, true, "500"}}} << "";
        QTest::newRow("so does a tab") << QByteArray("true|AT\tVER|false|true|500")
                                       << TRowMap{{0, {true, "AT\tVER", false, true, "500"}}} << "";
        QTest::newRow("a bar in the command: the ticks are the first field and the last three")
            << QByteArray("false|a|b||true|false|9") << TRowMap{{0, {false, "a|b|", true, false, "9"}}} << "";
        QTest::newRow("four fields leave the row clear")
            << QByteArray("true|AT|false|true") << TRowMap{} << "";
        QTest::newRow("ticks in any case, or numbers")
            << QByteArray("TRUE|a|0|-1|7\r\nFalse|b|$1A|tRuE|")
            << TRowMap{{0, {true, "a", false, true, "7"}}, {1, {false, "b", true, true, ""}}} << "";
        QTest::newRow("line k fills row k") << QByteArray("skipped\r\n\r\ntrue|c|false|false|1")
                                            << TRowMap{{2, {true, "c", false, false, "1"}}} << "";
        QTest::newRow("CR, LF and CR LF end lines")
            << QByteArray("true|a|false|false|1\rtrue|b|false|false|2\ntrue|c|false|false|3\r\n")
            << TRowMap{{0, {true, "a", false, false, "1"}},
                       {1, {true, "b", false, false, "2"}},
                       {2, {true, "c", false, false, "3"}}}
            << "";
        QTest::newRow("a bad tick stops; rows before it stay, its own stays clear")
            << QByteArray("true|a|false|false|1\r\ntrue|b|maybe|false|2\r\ntrue|c|false|false|3")
            << TRowMap{{0, {true, "a", false, false, "1"}}} << "'maybe' is not a valid boolean value";
        QTest::newRow("a blank tick is no boolean")
            << QByteArray("|a|false|false|1") << TRowMap{} << "'' is not a valid boolean value";
        QTest::newRow("a 25th line of five fields fills a 25th row")
            << lines(25, "x") << numberedRows(25, "x") << "";
        QTest::newRow("a 25th line of other fields is passed over") << lines(24, "x") + "junk\r\n"
                                                                    << numberedRows(24, "x") << "";
        QTest::newRow("a UTF-8 byte-order mark is read as such")
            << QByteArray("\xEF\xBB\xBFtrue|\xE6\xB8\xA9|false|true|1")
            << TRowMap{{0, {true, QString::fromUtf8("\xE6\xB8\xA9"), false, true, "1"}}} << "";
        QTest::newRow("empty file") << QByteArray() << TRowMap{} << "";
    }

    void readsLinesIntoRows()
    {
        QFETCH(QByteArray, script);
        QFETCH(TRowMap, rows);
        QFETCH(QString, error);
        const TScriptLoad load = ParseScript(script);
        QCOMPARE(load.Rows.size(), std::max(CommandRowCount, rows.isEmpty() ? 0 : rows.lastKey() + 1));
        for (int k = 0; k < load.Rows.size(); ++k)
            QVERIFY2(load.Rows[k] == rows.value(k),
                     qPrintable(QString("row %1: %2").arg(k).arg(ScriptLine(load.Rows[k]))));
        QCOMPARE(load.Error, error);
    }

    void anyBytesGiveTwentyFourRowsAndAKnownError()
    {
        // Whatever a file holds, reading it ends with the full set of rows and at most one error.
        QRandomGenerator random(56);
        const QByteArray alphabet("|truefalse01$ \t\r\nAT+x");
        for (int round = 0; round < 2000; ++round) {
            QByteArray script(int(random.bounded(600)), '\0');
            for (char& c : script)
                c = random.bounded(4) == 0 ? char(random.bounded(256))
                                           : alphabet[random.bounded(alphabet.size())];
            const TScriptLoad load = ParseScript(script);
            QVERIFY(load.Rows.size() >= CommandRowCount && load.Rows.size() <= MaxScriptRows);
            QVERIFY2(load.Error.isEmpty() || load.Error.endsWith("is not a valid boolean value"),
                     qPrintable(load.Error));
        }
    }

    void rowsPastTheMostAreCountedNotTaken()
    {
        const TScriptLoad load = ParseScript(lines(MaxScriptRows + 3, "x"));
        QCOMPARE(load.Rows.size(), MaxScriptRows);
        QCOMPARE(load.Rows.last().Delay, QString::number((MaxScriptRows - 1) * 10));
        QCOMPARE(load.RowsLeft, 3);
        QVERIFY(load.Error.isEmpty());
    }

    // A file that does not exist is no error. It reads like an empty script and gives
    // CommandRowCount default rows.
    void missingFileGivesClearRows()
    {
        const TScriptLoad load = ReadScriptFile(QDir::currentPath() + "/none.ini");
        QVERIFY(load.Error.isEmpty());
        QCOMPARE(load.Rows, QVector<TCommandRow>(CommandRowCount));
    }

    void savedRowsAppendAndReadBack()
    {
        const QString name = QDir::currentPath() + "/appended.ini";
        // A file left by an earlier run would be extended by the appends below and break the exact
        // comparison of bytes.
        QFile::remove(name);
        const QVector<TCommandRow> rows{{true, "AT+VER", false, true, "500"},
                                        {false, "", false, false, ""},
                                        {true, "AT NID", true, false, "1"},
                                        {false, QString::fromUtf8("\xE6\xB8\xA9"), false, true, "x"}};
        // Saving the same four rows twice shows that the second save adds to the first rather than
        // replacing it.
        for (int save = 0; save < 2; ++save)
            for (const TCommandRow& row : rows)
                QVERIFY(AppendTextLine(name, ScriptLine(row), nullptr));

        // Spelled out as bytes to fix the file format: CR LF after each line, UTF-8 without a
        // byte-order mark, and a delay written as it stands, even "x", which is no number.
        const QByteArray once("true|AT+VER|false|true|500\r\n"
                              "false||false|false|\r\n"
                              "true|AT NID|true|false|1\r\n"
                              "false|\xE6\xB8\xA9|false|true|x\r\n");
        QCOMPARE(readFile(name), once + once);

        const TScriptLoad load = ReadScriptFile(name);
        QVERIFY(load.Error.isEmpty());
        // The eight lines fill rows 0 to 7, and row k repeats saved row k % 4; row 5, for example,
        // equals rows[1].
        for (int k = 0; k < 8; ++k)
            QVERIFY2(load.Rows[k] == rows[k % 4], qPrintable(QString::number(k)));
    }

    void writtenRowsReplaceTheFile()
    {
        const QString name = QDir::currentPath() + "/replaced.ini";
        QVERIFY(AppendTextLine(name, "old|line|false|false|1", nullptr));
        // The second row is a default one. It is still written, as a line with empty command and
        // delay, so that the rows after it would keep their positions when read back.
        const QVector<TCommandRow> rows{{true, "AT+KEY=ab cd", false, true, "5"}, {}};
        QVERIFY(WriteScriptFile(name, rows, nullptr));
        QCOMPARE(readFile(name), QByteArray("true|AT+KEY=ab cd|false|true|5\r\nfalse||false|false|\r\n"));
        // Reading gives the full set of rows, so only the two that were written are compared.
        QCOMPARE(ReadScriptFile(name).Rows.mid(0, 2), rows);
    }

    // Appending creates a missing file but not a missing folder. The message has to name the file.
    void appendToAFolderThatIsNotThereFails()
    {
        QString error;
        QVERIFY(!AppendTextLine(QDir::currentPath() + "/no/such/folder.ini", "x", &error));
        QVERIFY2(error.contains("folder.ini"), qPrintable(error));
    }

    // In the cases with an error the milliseconds are only a filler, since no command comes back
    // to compare them with.
    void delayOfARun_data()
    {
        QTest::addColumn<QString>("delay");
        QTest::addColumn<int>("milliseconds");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty box: no wait") << "" << 0 << "";
        QTest::newRow("decimal") << "1000" << 1000 << "";
        QTest::newRow("negative") << "-5" << -5 << "";
        QTest::newRow("hexadecimal") << "$10" << 16 << "";
        QTest::newRow("text") << "abc" << 0 << "'abc' is not a valid integer value";
        QTest::newRow("blank around") << "1 0" << 0 << "'1 0' is not a valid integer value";
        // 2147483648 is one more than the largest signed 32-bit value, so it is refused rather
        // than wrapped to a negative delay.
        QTest::newRow("beyond 32 bits") << "2147483648" << 0 << "'2147483648' is not a valid integer value";
    }

    void delayOfARun()
    {
        QFETCH(QString, delay);
        QFETCH(int, milliseconds);
        QFETCH(QString, error);
        QString message;
        const std::optional<TCommands> command = CommandsOf({true, "AT", true, true, delay}, &message);
        QCOMPARE(message, error);
        // A command comes back exactly when there is no error text, so a caller can rely on either
        // of the two.
        QCOMPARE(command.has_value(), error.isEmpty());
        if (command) {
            QCOMPARE(command->Delay, milliseconds);
            QCOMPARE(command->Command, QString("AT"));
            QVERIFY(command->Hex && command->Enter);
        }
    }

    void textARowSends_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("hex");
        QTest::addColumn<bool>("enter");
        QTest::addColumn<QString>("sent");
        QTest::newRow("as typed") << "+++" << false << false << "+++";
        QTest::newRow("line end appended") << "AT+VER" << false << true << "AT+VER\r\n";
        QTest::newRow("hex form") << "AT" << true << false << "4154";
        QTest::newRow("hex form, then the line end") << "AT" << true << true << "4154\r\n";
        QTest::newRow("empty row with a line end") << "" << false << true << "\r\n";
    }

    void textARowSends()
    {
        QFETCH(QString, command);
        QFETCH(bool, hex);
        QFETCH(bool, enter);
        QFETCH(QString, sent);
        QCOMPARE(CommandText({true, command, hex, enter, 0}), sent);
    }
};

// No widget is used, so a core application is enough and the tests run without a display. The moc
// include that follows is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestCommandScripts)
#include "tst_commandscripts.moc"
