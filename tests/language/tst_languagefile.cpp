// The language file: value escapes, UTF-16LE writing, per-section code pages on reading, bad input,
// and the built-in default file.
#include "uLanguageFile.h"
#include "uLanguageRes.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds the bytes of a UTF-16LE file as another editor would save it: the mark FF FE, then the
// text's memory as it lies, which is little-endian on a little-endian host. size() counts 16-bit
// units, so "[2052]" gives 2 + 6 * 2 = 14 bytes.
QByteArray Utf16Le(const QString& text)
{
    return QByteArray("\xFF\xFE", 2) +
           QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// The names come in file order, so one comparison checks the number, the order and the spelling of
// the sections before a test indexes into them.
QStringList SectionNames(const TLanguageFileContent& content)
{
    QStringList names;
    for (const TLanguageSection& section : content.sections)
        names.append(section.name);
    return names;
}

// A file that cannot be opened reads as empty, so the caller's comparison fails and the test run
// goes on.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// All tests share one temporary directory for the life of the object, so each test picks its own
// file names. "absent.ini" must stay unwritten, because missingFileIsReported relies on its
// absence.
class TestLanguageFile : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    // Every row is checked in both directions, so a row fits here only if decoding its value gives
    // back exactly its text.
    void valueEscapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        // The blank before the backslash belongs to the escape: a, line break, b is written as a,
        // blank, backslash, n, b, and reading takes the blank away again.
        QTest::newRow("line break") << "a\nb"
                                    << R"("a \nb")";
        QTest::newRow("literal backslash-n doubled") << R"(a\nb)"
                                                     << R"("a\\nb")";
        QTest::newRow("upper-case backslash-N doubled") << R"(a\Nb)"
                                                        << R"("a\\Nb")";
        // The closest call between the two escapes: this text already looks like a written line
        // break. Doubling the backslash keeps them apart, so the blank stays part of the text.
        QTest::newRow("blank before literal backslash-n") << R"(a \n)"
                                                          << R"("a \\n")";
        // Inner quotes need no escape, because reading strips one character at each end and does
        // not search for a closing quote.
        QTest::newRow("quotes kept inside") << R"(say "hi")"
                                            << R"("say "hi"")";
        QTest::newRow("trailing blank kept") << "end "
                                             << R"("end ")";
    }
    void valueEscapes()
    {
        QFETCH(QString, text);
        QFETCH(QString, value);
        QCOMPARE(EncodeLanguageValue(text), value);
        QCOMPARE(DecodeLanguageValue(value), text);
    }

    // These rows are tested for reading only, as writing would not give the same value back: abc
    // reads as b, and b is written with quotes around it.
    void readingIgnoresCaseAndDropsFirstAndLastCharacter_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("upper-case line break") << R"("a \Nb")"
                                               << "a\nb";
        // The first and last characters go whatever they are; nothing checks that they are quotes.
        QTest::newRow("unquoted value loses its ends") << "abc"
                                                       << "b";
        // The one character is both the first and the last, so nothing is left.
        QTest::newRow("single character") << "x"
                                          << "";
        QTest::newRow("empty") << ""
                               << "";
        // This character takes two UTF-16 units. Dropping single units would leave half a pair at
        // each end; dropping characters takes 2 + 2 of the 7 units in the first row and leaves
        // "mid".
        const QString clef = QString::fromUcs4(U"\U0001D11E", 1);
        QTest::newRow("characters outside the BMP dropped whole") << clef + "mid" + clef << "mid";
        QTest::newRow("character outside the BMP kept whole") << "\"" + clef + "\"" << clef;
        // Two units but one character: it counts as first and last at once and disappears
        // completely.
        QTest::newRow("lone character outside the BMP") << clef << "";
    }
    void readingIgnoresCaseAndDropsFirstAndLastCharacter()
    {
        QFETCH(QString, value);
        QTEST(DecodeLanguageValue(value), "text");
    }

    void textsSurviveAFileRoundTrip()
    {
        // Each text strains one rule: the path holds backslash-n twice without a line break,
        // "a\\\nb" has a real break right after a backslash, and "x=y=z" must be split from its
        // name at the first equals sign only.
        const QStringList texts{
            "first\nsecond\nthird", R"(C:\new\name)",           "a\\\nb", " \\n\n \\N", "\"quoted\"",
            u8"简体中文 - kelmon ", "  leading and trailing  ", "",       "x=y=z"};
        TLanguageSection section{"2052", {}};
        for (int i = 0; i < texts.size(); ++i)
            section.entries.append({QString("res%1").arg(i), texts[i]});
        const QString path = dir.filePath("Language.ini");
        // The second section reuses the name res0 with another text, so entries that leaked from
        // one section to the other would show.
        QVERIFY(WriteLanguageFile(path, {section, {LanguageCustomSection, {{"res0", "English"}}}}));

        const TLanguageFileContent read = ReadLanguageFile(path);
        QCOMPARE(read.warnings, QStringList());
        QCOMPARE(SectionNames(read), QStringList({"2052", LanguageCustomSection}));
        // A failed QCOMPARE leaves the test, so comparing the sizes first keeps the indexes of the
        // loop in range.
        QCOMPARE(read.sections[0].entries.size(), texts.size());
        for (int i = 0; i < texts.size(); ++i) {
            QCOMPARE(read.sections[0].entries[i].name, section.entries[i].name);
            QCOMPARE(read.sections[0].entries[i].text, texts[i]);
        }
        QCOMPARE(read.sections[1].entries[0].text, QString("English"));
    }

    // Found by fuzzing: an unquoted 8-bit value ending in a four-byte GB18030 character lost half
    // of that character, and the file written at exit could not be read back.
    void characterOutsideTheBasicPlaneIsNeverSplit()
    {
        // The bytes B2 35 B2 35 are one character, which becomes two UTF-16 units. The unquoted
        // value is therefore the digit 5 and that character: the two ends, with nothing between
        // them. In the quoted value the quotes are the ends and the character stays.
        const TLanguageFileContent read =
            ParseLanguageFile("[2052]\nhalf=5\xB2\x35\xB2\x35\nwhole=\"\xB2\x35\xB2\x35\"");
        // value(0) gives an empty section when none was read, so the comparison fails cleanly
        // where an index would be out of range.
        QCOMPARE(read.sections.value(0).entries.size(), 2);
        QCOMPARE(read.sections[0].entries[0].text, QString());
        QCOMPARE(read.sections[0].entries[1].text, QString::fromUcs4(U"\U0007A3FB", 1));
        // Formatting what was read and parsing it again must be stable: no warning, the same count
        // and the same character.
        const TLanguageFileContent reread = ParseLanguageFile(FormatLanguageFile(read.sections));
        QCOMPARE(reread.warnings, QStringList());
        QCOMPARE(reread.sections.value(0).entries.size(), 2);
        QCOMPARE(reread.sections[0].entries[1].text, read.sections[0].entries[1].text);
    }

    // Half of a surrogate pair in a UTF-16 file (another editor wrote it) spoils only its own value.
    void halfCharacterInUtf16FileKeepsTheOtherEntries()
    {
        // 0xD9A8 is the first half of a surrogate pair, and a quote follows where the second half
        // belongs. What the spoiled value reads as is left open; the test asks only that it still
        // counts as an entry and that the next one is intact.
        const QString text = "[2052]\r\nhalf=\"" + QString(QChar(0xD9A8)) + "\"\r\nnext=\"x\"\r\n";
        const TLanguageFileContent read = ParseLanguageFile(Utf16Le(text));
        QCOMPARE(SectionNames(read), QStringList({"2052"}));
        QCOMPARE(read.sections[0].entries.size(), 2);
        QCOMPARE(read.sections[0].entries[1].text, QString("x"));
    }

    void writtenFileIsUtf16LeWithBomInThisLayout()
    {
        const QString path = dir.filePath("layout.ini");
        // Longer content goes in first, so a write that did not cut the old file off would leave a
        // tail and fail the comparison of the whole output below.
        QVERIFY(WriteLanguageFile(path, {{"1031", {{"old", "longer old content"}}}}));
        QVERIFY(WriteLanguageFile(path, {{"2052", {{"resCANnormal", u8"正常"}, {"resX", "a\nb "}}},
                                         {LanguageCustomSection, {{"resCANnormal", "normal"}}}}));
        const QByteArray bytes = ReadAll(path);
        QVERIFY(bytes.startsWith("\xFF\xFE"));
        // The length is given because the bytes contain zeros. The literal is split in two because
        // \0 followed by the digit 2 would be read as the single octal escape \02.
        QCOMPARE(bytes.mid(2, 4), QByteArray("[\0"
                                             "2\0",
                                             4));

        // An outside converter checks the bytes, so an error shared by this program's writer and
        // reader cannot hide. Without it the test counts as skipped, though the checks above have
        // already run.
        const QString iconv = QStandardPaths::findExecutable("iconv");
        if (iconv.isEmpty())
            QSKIP("iconv is not installed");
        QProcess process;
        // With the byte order named in the encoding, iconv passes the mark through as a character,
        // which is why the expected output begins with EF BB BF.
        process.start(iconv, {"-f", "UTF-16LE", "-t", "UTF-8", path});
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), 0);
        // This fixes the layout: CR LF after every line, an empty line between sections but none
        // after the last, and entries in the order given.
        QCOMPARE(process.readAllStandardOutput(), QByteArray("\xEF\xBB\xBF"
                                                             "[2052]\r\n"
                                                             "resCANnormal=\"\xE6\xAD\xA3\xE5\xB8\xB8\"\r\n"
                                                             "resX=\"a \\nb \"\r\n"
                                                             "\r\n"
                                                             "[Custom Resource Strings]\r\n"
                                                             "resCANnormal=\"normal\"\r\n"));
    }

    void eightBitFileIsDecodedPerSectionLocale()
    {
        // The number in each header chooses the code page for the bytes below it: 0x80 is the euro
        // sign under 1031 but stays U+0080 under 9999, a number without a known code page that
        // still gives no warning. The lines end in CR LF, LF or CR alone, and each form must end a
        // line.
        const QByteArray data("[2052]\r\n"
                              "resCANnormal=\"\xD5\xFD\xB3\xA3\"\r\n"
                              "[1028]\r\n"
                              "big5=\"\xA4\xA4\xA4\xE5\"\r\n"
                              "[1049]\r\n"
                              "cyrillic=\"\xC0\"\n"
                              "[1031]\r\n"
                              "euro=\"\x80\"\r"
                              "[9999]\r\n"
                              "latin1=\"\x80\"\r\n"
                              "[Custom Resource Strings]\r\n"
                              "resCANnormal=\"normal\"\r\n");
        const TLanguageFileContent read = ParseLanguageFile(data);
        QCOMPARE(read.warnings, QStringList());
        QCOMPARE(SectionNames(read),
                 QStringList({"2052", "1028", "1049", "1031", "9999", LanguageCustomSection}));
        const QStringList expected{u8"正常", u8"中文", u8"А", u8"€", QString(QChar(0x80)), "normal"};
        for (int i = 0; i < expected.size(); ++i) {
            // Exactly one entry per section also proves the mixed line ends: a missed one would
            // run a header into the value before it.
            QCOMPARE(read.sections[i].entries.size(), 1);
            QCOMPARE(read.sections[i].entries[0].text, expected[i]);
        }
    }

    void sectionNotALocaleIsReportedAndKeptAsLines_data()
    {
        QTest::addColumn<QByteArray>("data");
        // One header is not a number and the other is a number no locale can have. Usable sections
        // stand before and after them, so reading has to carry on past both.
        const QString text = "[2052]\r\na=\"x\"\r\n[Deutsch]\r\nb=\"y\"\r\n[-1]\r\nc=\"z\"\r\n"
                             "[Custom Resource Strings]\r\na=\"x\"\r\n";
        QTest::newRow("eight-bit") << text.toLatin1();
        QTest::newRow("UTF-16LE") << Utf16Le(text);
    }
    void sectionNotALocaleIsReportedAndKeptAsLines()
    {
        QFETCH(QByteArray, data);
        const TLanguageFileContent read = ParseLanguageFile(data);
        QCOMPARE(SectionNames(read), QStringList({"2052", "Deutsch", "-1", LanguageCustomSection}));
        QCOMPARE(read.sections[0].entries.size(), 1);
        // A foreign section is kept as raw lines with their quotes and gets no entries, since its
        // values cannot be decoded for a locale.
        QVERIFY(read.sections[1].foreign);
        QCOMPARE(read.sections[1].lines, QStringList({"b=\"y\""}));
        QVERIFY(read.sections[1].entries.isEmpty());
        // One warning for each foreign section, in file order and naming it, so the user can find
        // the header.
        QCOMPARE(read.warnings.size(), 2);
        QVERIFY(read.warnings[0].contains("Deutsch"));
        QVERIFY(read.warnings[1].contains("-1"));
        // Written back, a kept section reads as it was.
        const TLanguageFileContent again = ParseLanguageFile(FormatLanguageFile(read.sections));
        QCOMPARE(SectionNames(again), SectionNames(read));
        QCOMPARE(again.sections[2].lines, QStringList({"c=\"z\""}));
    }

    void unusableDataGivesNoSections_data()
    {
        QTest::addColumn<QByteArray>("data");
        QByteArray allBytes;
        // Runs through all 256 byte values four times, as the cast keeps the low eight bits.
        // Brackets do occur, but in the 8-bit reading never at the start of a line, so no header
        // comes of them.
        for (int i = 0; i < 4 * 256; ++i)
            allBytes.append(char(i));
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("every byte value") << allBytes;
        QTest::newRow("byte-order mark only") << QByteArray("\xFF\xFE", 2);
        // A single byte after the mark is half a UTF-16 unit, so it must not be taken for a
        // bracket.
        QTest::newRow("byte-order mark and an odd byte") << QByteArray("\xFF\xFE[", 3);
        QTest::newRow("byte-order mark and every byte value") << QByteArray("\xFF\xFE", 2) + allBytes;
        // The entry has no section to belong to and the header lacks its closing bracket, so
        // neither line opens a section.
        QTest::newRow("entries before any section") << QByteArray("a=\"x\"\r\n[2052\r\n");
    }
    void unusableDataGivesNoSections()
    {
        QFETCH(QByteArray, data);
        QCOMPARE(ParseLanguageFile(data).sections.size(), 0);
    }

    void missingFileIsReported()
    {
        const TLanguageFileContent read = ReadLanguageFile(dir.filePath("absent.ini"));
        QCOMPARE(read.sections.size(), 0);
        QCOMPARE(read.warnings.size(), 1);
    }

    void builtInFileIsGb18030WithChineseThenEnglish()
    {
        const QByteArray data = DefaultLanguageFileData();
        // The raw bytes are compared before parsing: the data starts directly with the header,
        // without a mark, and the translator's name is in GB18030.
        QVERIFY(data.startsWith("[2052]\r\n_Translator=\"\xBC\xF2\xCC\xE5\xD6\xD0\xCE\xC4 - kelmon\"\r\n"));

        const TLanguageFileContent read = ParseLanguageFile(data);
        QCOMPARE(read.warnings, QStringList());
        QCOMPARE(SectionNames(read), QStringList({"2052", LanguageCustomSection}));
        const QList<TLanguageResEntry>& table = EveryLanguageRes();
        // Both sections must be as long as the table before the loop below uses the table's index
        // on all three.
        for (const TLanguageSection& section : read.sections)
            QCOMPARE(section.entries.size(), table.size());
        // Comparing by position checks the order as well as the content: entry i of each section
        // is row i of the table.
        for (int i = 0; i < table.size(); ++i) {
            QCOMPARE(read.sections[0].entries[i].name, table[i].name);
            QCOMPARE(read.sections[0].entries[i].text, table[i].chinese);
            QCOMPARE(read.sections[1].entries[i].name, table[i].name);
            QCOMPARE(read.sections[1].entries[i].text, table[i].english);
        }
    }

    void builtInFileIsWrittenAsUtf16OnlyWhenMissing()
    {
        const QString path = dir.filePath("created.ini");
        QVERIFY(CreateDefaultLanguageFile(path));
        // The built-in data is GB18030, so the mark shows that the file was converted and not
        // copied byte for byte.
        QVERIFY(ReadAll(path).startsWith("\xFF\xFE"));
        const TLanguageFileContent created = ReadLanguageFile(path);
        const TLanguageFileContent builtIn = ParseLanguageFile(DefaultLanguageFileData());
        QCOMPARE(SectionNames(created), SectionNames(builtIn));
        QCOMPARE(created.sections[0].entries.size(), builtIn.sections[0].entries.size());
        // The last entry stands for the rest, because a file cut short would lose it first.
        QCOMPARE(created.sections[0].entries.last().text, builtIn.sections[0].entries.last().text);

        const QString existing = dir.filePath("existing.ini");
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A lone header differs from anything the default file holds, so an overwrite would show.
        // The file is closed before the call so that its bytes are on disk.
        file.write("[1031]\r\n");
        file.close();
        // An existing file counts as success and keeps its bytes, so the caller can make this call
        // without checking for the file first.
        QVERIFY(CreateDefaultLanguageFile(existing));
        QCOMPARE(ReadAll(existing), QByteArray("[1031]\r\n"));
    }
};

// No application object is created here. The one process started above is waited for with a
// blocking call, which needs no event loop.
QTEST_APPLESS_MAIN(TestLanguageFile)
#include "tst_languagefile.moc"
