/*
 * Checks TIniFile on small files written byte by byte into a temporary folder that init renews for
 * each test. Reading tests build a fixture, open it and compare one looked-up value with the
 * expected one or the default. Writing tests change values in memory with WriteString or
 * WriteInteger, and only UpdateFile brings them to disk, returning false and filling ErrorString
 * on failure. The comparisons are made on raw bytes, because lines that were not changed must
 * survive exactly, including line ends, comments and undecodable bytes.
 */
#include "uIniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void readsIntegersAsDecimalOrDollarHex_data();
    void readsIntegersAsDecimalOrDollarHex();
    void readsBooleansAsAnyNonZeroNumber_data();
    void readsBooleansAsAnyNonZeroNumber();
    void readsStringsTrimmedAndKeepsEmptyValues();

    void writeChangesOnlyItsOwnLine_data();
    void writeChangesOnlyItsOwnLine();
    void unchangedValuesLeaveTheFileAlone();
    void replacesTheFileWholeSoReadersNeverSeeItTruncated();
    void reportsAFailedWriteAndKeepsTheOldFile_data();
    void reportsAFailedWriteAndKeepsTheOldFile();

private:
    QString WriteFixture(const QByteArray& content);
    QByteArray ReadBack() const;

    // Replaced in init, which deletes the folder of the previous test with all its files; no
    // cleanup slot is needed.
    std::unique_ptr<QTemporaryDir> FDir;
    QString FsPath;
};

void TestIniFile::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FsPath = FDir->filePath(QStringLiteral("test.ini"));
}

// Returns the path so that a call can stand directly inside a TIniFile constructor. QVERIFY cannot
// be used in a function with a return value, so a failed write aborts the whole run through
// qFatal.
QString TestIniFile::WriteFixture(const QByteArray& content)
{
    QFile file(FsPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write the fixture %s", qPrintable(FsPath));
    return FsPath;
}

// Returns a marker instead of an empty array on failure, so an unreadable file cannot pass for an
// empty one.
QByteArray TestIniFile::ReadBack() const
{
    QFile file(FsPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void TestIniFile::readsIntegersAsDecimalOrDollarHex_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");

    // Must equal the default passed to ReadInteger in the test below. None of the valid rows
    // yields 777, so this result always means that the text was rejected.
    const int fallback = 777;
    QTest::newRow("decimal") << QByteArray("1200") << 1200;
    QTest::newRow("blanks around") << QByteArray("  42\t") << 42;
    QTest::newRow("negative") << QByteArray("-1") << -1;
    QTest::newRow("plus sign") << QByteArray("+5") << 5;
    // A dollar sign introduces hexadecimal: $804 is 8 * 256 + 4 = 2052.
    QTest::newRow("dollar hex") << QByteArray("$804") << 2052;
    QTest::newRow("0x hex") << QByteArray("0x1f") << 31;
    QTest::newRow("negative hex") << QByteArray("-$10") << -16;
    // Hexadecimal may fill all 32 bits and is then taken as a signed pattern, so $FFFFFFFF is -1.
    // Decimal has no such wrap: 2147483648 is one above the largest int and gives the default, as
    // does $100000000, which needs 33 bits.
    QTest::newRow("hex wraps to 32 bits") << QByteArray("$FFFFFFFF") << -1;
    QTest::newRow("largest") << QByteArray("2147483647") << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would give a wider type.
    QTest::newRow("smallest") << QByteArray("-2147483648") << int(-2147483647 - 1);
    QTest::newRow("too large") << QByteArray("2147483648") << fallback;
    QTest::newRow("hex too large") << QByteArray("$100000000") << fallback;
    QTest::newRow("word") << QByteArray("abc") << fallback;
    QTest::newRow("empty") << QByteArray("") << fallback;
    // The whole text must be a number; a valid start such as the 12 here is not used.
    QTest::newRow("trailing garbage") << QByteArray("12abc") << fallback;
    QTest::newRow("inner blank") << QByteArray("1 2") << fallback;
    QTest::newRow("fraction") << QByteArray("1.5") << fallback;
    QTest::newRow("prefix only") << QByteArray("$") << fallback;
    QTest::newRow("hex digit in decimal") << QByteArray("1F") << fallback;
    QTest::newRow("two signs") << QByteArray("--1") << fallback;
    // The two bytes are the UTF-8 form of U+0663, an Arabic-Indic three. Only ASCII digits count.
    QTest::newRow("non-ASCII digits") << QByteArray("\xd9\xa3") << fallback;
}

void TestIniFile::readsIntegersAsDecimalOrDollarHex()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);

    const TIniFile ini(WriteFixture("[S]\nK=" + value + "\n"));
    QCOMPARE(ini.ReadInteger("S", "K", 777), expected);
}

void TestIniFile::readsBooleansAsAnyNonZeroNumber_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("expected");

    // In the rows with a valid number the default is the opposite of the expected result, so
    // returning the default by mistake cannot pass.
    QTest::newRow("0 is false") << QByteArray("K=0") << true << false;
    QTest::newRow("1 is true") << QByteArray("K=1") << false << true;
    QTest::newRow("any other number is true") << QByteArray("K=-2") << false << true;
    QTest::newRow("hex zero is false") << QByteArray("K=$0") << true << false;
    // The default is false here, which shows that the word true is not understood as a boolean.
    QTest::newRow("word gives the default") << QByteArray("K=true") << false << false;
    QTest::newRow("empty gives the default") << QByteArray("K=") << true << true;
    QTest::newRow("missing gives the default") << QByteArray("Other=0") << true << true;
}

void TestIniFile::readsBooleansAsAnyNonZeroNumber()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, defaultValue);
    QFETCH(bool, expected);

    const TIniFile ini(WriteFixture("[S]\n" + line + "\n"));
    QCOMPARE(ini.ReadBool("S", "K", defaultValue), expected);
}

void TestIniFile::readsStringsTrimmedAndKeepsEmptyValues()
{
    // The byte order mark must be skipped, or the first line would not be recognised as the
    // section First. The last section differs from it only in case and so counts as a repetition.
    const TIniFile ini(WriteFixture("\xEF\xBB\xBF"
                                    "[First]\r\n"
                                    "Padded =  two words \r\n"
                                    "Empty=\r\n"
                                    "Formula=a=b\r\n"
                                    ";Comment=not a key\r\n"
                                    "Chinese=\xE4\xB8\xB2\xE5\x8F\xA3\r\n"
                                    "[Second]\r\n"
                                    "Padded=other section\r\n"
                                    "[first]\r\n"
                                    "Later=repeated sections after the first are ignored\r\n"));

    QVERIFY(ini.SectionExists("FIRST"));
    QCOMPARE(ini.ReadString("first", "PADDED", "-"), QStringLiteral("two words"));
    // The default "-" would show up if an empty value were treated as missing. The comparison does
    // not tell a null QString from an empty one, as Qt treats them as equal.
    QCOMPARE(ini.ReadString("First", "Empty", "-"), QString());
    // Only the first equals sign separates key and value.
    QCOMPARE(ini.ReadString("First", "Formula", "-"), QStringLiteral("a=b"));
    QCOMPARE(ini.ReadString("First", ";Comment", "-"), QStringLiteral("-"));
    QCOMPARE(ini.ReadString("First", "Chinese", "-"), QStringLiteral("串口"));
    // Lookup stops at the first section of that name; keys of the later [first] are not merged in.
    QCOMPARE(ini.ReadString("First", "Later", "-"), QStringLiteral("-"));
    QCOMPARE(ini.ReadString("Second", "Padded", "-"), QStringLiteral("other section"));
    QCOMPARE(ini.ReadString("Missing", "Padded", "-"), QStringLiteral("-"));
}

void TestIniFile::writeChangesOnlyItsOwnLine_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // Section B has the same key with the same value, so a search that ignores sections would
    // alter the wrong line or both.
    QTest::newRow("replaces the key line, keeps CRLF and comments")
        << QByteArray("; head\r\n[A]\r\nK=1\r\n; note\r\nUnknown = x\r\n\r\n[B]\r\nK=1\r\n") << "A"
        << "K"
        << "2" << QByteArray("; head\r\n[A]\r\nK=2\r\n; note\r\nUnknown = x\r\n\r\n[B]\r\nK=1\r\n");
    QTest::newRow("matches names without regard to case, keeps their spelling")
        << QByteArray("[system]\nlocale = 1\n") << "System"
        << "Locale"
        << "2" << QByteArray("[system]\nlocale = 2\n");
    // The new line goes after the last key, not at the end of the section, so the trailing comment
    // and the blank line stay where they were.
    QTest::newRow("adds a missing key after the section's last key")
        << QByteArray("[A]\nK=1\n; tail comment\n\n[B]\nX=1\n") << "A"
        << "N"
        << "2" << QByteArray("[A]\nK=1\nN=2\n; tail comment\n\n[B]\nX=1\n");
    QTest::newRow("adds a key right after a section line without keys")
        << QByteArray("[A]\n[B]\nX=1\n") << "A"
        << "K"
        << "1" << QByteArray("[A]\nK=1\n[B]\nX=1\n");
    // The blank line before the new section is added by the write, and it also ends in CR LF.
    QTest::newRow("appends a missing section with the file's line end")
        << QByteArray("[A]\r\nK=1\r\n") << "B"
        << "K"
        << "1" << QByteArray("[A]\r\nK=1\r\n\r\n[B]\r\nK=1\r\n");
    // Without the added line end the new key would be glued to the old value as K=1N=2.
    QTest::newRow("ends an unterminated last line before adding") << QByteArray("[A]\nK=1") << "A"
                                                                  << "N"
                                                                  << "2" << QByteArray("[A]\nK=1\nN=2\n");
    // With no line to copy the ending from, LF is used, and no blank line precedes the first
    // section.
    QTest::newRow("starts an empty file") << QByteArray() << "A"
                                          << "K"
                                          << "v" << QByteArray("[A]\nK=v\n");
    QTest::newRow("writes into the first of repeated sections") << QByteArray("[A]\nK=1\n[a]\nK=9\n") << "A"
                                                                << "K"
                                                                << "2" << QByteArray("[A]\nK=2\n[a]\nK=9\n");
    // The bytes FF FE cannot occur in UTF-8. Decoding and re-encoding the whole file would replace
    // them, so untouched lines have to be carried over as bytes.
    QTest::newRow("keeps the byte order mark and bytes that are no UTF-8")
        << QByteArray("\xEF\xBB\xBF[A]\nRaw=\xFF\xFE\nK=1\n") << "a"
        << "k"
        << "2" << QByteArray("\xEF\xBB\xBF[A]\nRaw=\xFF\xFE\nK=2\n");
    QTest::newRow("writes UTF-8") << QByteArray("[A]\nK=1\n") << "A"
                                  << "K"
                                  << "校验位" << QByteArray("[A]\nK=\xE6\xA0\xA1\xE9\xAA\x8C\xE4\xBD\x8D\n");
    // The value carries a CR followed by a section header. The CR becomes a blank, giving K=2 [B]
    // on one line.
    QTest::newRow("a lone CR ends a line, as other readers take it")
        << QByteArray("[A]\rK=1\rOther=x\r") << "A"
        << "K"
        << "2\r[B]" << QByteArray("[A]\rK=2 [B]\rOther=x\r");
    // CR and LF are replaced one by one, which is why two blanks stand between x and [B].
    QTest::newRow("a line break in a value cannot start a new line")
        << QByteArray("[A]\nK=1\n") << "A"
        << "K"
        << "x\r\n[B]" << QByteArray("[A]\nK=x  [B]\n");
}

void TestIniFile::writeChangesOnlyItsOwnLine()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    TIniFile ini(WriteFixture(before));
    ini.WriteString(section, key, value);
    QVERIFY2(ini.UpdateFile(), qPrintable(ini.ErrorString()));
    QCOMPARE(ReadBack(), after);
    // A fresh object reads from disk, not from the memory of the one that wrote. The expected
    // value has its line breaks turned into blanks in the same way as the writer does it.
    QCOMPARE(TIniFile(FsPath).ReadString(section, key, "-"),
             QString(value).replace('\r', ' ').replace('\n', ' '));
}

void TestIniFile::unchangedValuesLeaveTheFileAlone()
{
    WriteFixture("[A]\nK = 5\n");
    // A date far in the past makes any rewrite visible, since writing would set the current time.
    const QDateTime longAgo(QDate(2001, 1, 1), QTime(12, 0));
    {
        // setFileTime needs an open file. The block closes it again before TIniFile reads the
        // path.
        QFile file(FsPath);
        QVERIFY(file.open(QIODevice::ReadWrite) && file.setFileTime(longAgo, QFile::FileModificationTime));
    }

    TIniFile ini(FsPath);
    ini.WriteInteger("A", "K", 5);
    QVERIFY(ini.UpdateFile());
    QCOMPARE(QFileInfo(FsPath).fileTime(QFile::FileModificationTime), longAgo);
}

void TestIniFile::replacesTheFileWholeSoReadersNeverSeeItTruncated()
{
    const QByteArray old = "[A]\nK=old\n; comment\n";
    WriteFixture(old);
    QFile reader(FsPath);
    // Opened before the update and not read until after it. If the file is replaced by a new one,
    // this handle still refers to the old content; the test relies on the platform allowing a file
    // to be replaced while it is open.
    QVERIFY(reader.open(QIODevice::ReadOnly));

    TIniFile ini(FsPath);
    ini.WriteString("A", "K", "new");
    QVERIFY(ini.UpdateFile());

    // A file rewritten in place would show the reader the new or a cut text.
    QCOMPARE(reader.readAll(), old);
    QCOMPARE(ReadBack(), QByteArray("[A]\nK=new\n; comment\n"));
    // Hidden files are listed too, so a temporary file left behind by the replacement would be
    // found.
    QCOMPARE(QDir(FDir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"test.ini"});
}

void TestIniFile::reportsAFailedWriteAndKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("location");
    QTest::newRow("folder is a regular file") << "file-as-folder";
    QTest::newRow("existing name is a folder") << "folder-as-file";
    QTest::newRow("read-only folder") << "read-only";
}

void TestIniFile::reportsAFailedWriteAndKeepsTheOldFile()
{
    QFETCH(QString, location);

    QString path = FsPath;
    const QByteArray old = "[A]\nK=old\nKeep=me\n";
    if (location == "file-as-folder") {
        WriteFixture(old);
        // The parent of this path is the regular file just written, so nothing can be created
        // below it.
        path = FsPath + "/test.ini";
    } else if (location == "folder-as-file") {
        // Creates a folder named test.ini with a subfolder in it, so the target name exists but
        // cannot be replaced by a file.
        QVERIFY(QDir().mkpath(FsPath + "/inside"));
    } else {
        WriteFixture(old);
        QFile::setPermissions(FDir->path(), QFile::ReadOwner | QFile::ExeOwner);
        // Tests by trying, because root can write despite the permissions. They are restored
        // before the possible skip, which returns at once, and taken away again for the real
        // attempt.
        QFile probe(FDir->filePath("probe"));
        const bool writable = probe.open(QIODevice::WriteOnly);
        if (writable)
            probe.remove();
        QFile::setPermissions(FDir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (writable)
            QSKIP("this user writes into read-only folders (root); the other rows cover the failure");
        QFile::setPermissions(FDir->path(), QFile::ReadOwner | QFile::ExeOwner);
    }

    TIniFile ini(path);
    ini.WriteString("A", "K", "new");
    const bool written = ini.UpdateFile();
    // Restored before the first check, as a failing one would leave the test with a folder that
    // cannot be emptied.
    QFile::setPermissions(FDir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY(!written);
    QVERIFY(!ini.ErrorString().isEmpty());
    // In the other two cases FsPath is a regular file with the old text. Here it is a folder and
    // has no content to compare.
    if (location != "folder-as-file")
        QCOMPARE(ReadBack(), old);
    // Folders are included because test.ini is one in the second case. Any extra entry would be a
    // leftover of the failed write.
    QCOMPARE(QDir(FDir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"test.ini"});
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
