/*
 * Checks how settings travel between Cfg.ini and the global setting objects. CreateSettings fills
 * IniOpt, IniRenova, IniSearch and IniSys from the file, with defaults where it holds no usable
 * value; FreeSettings writes them back, reports success and clears the pointers. A typical test
 * writes a fixture, loads it, frees it and then inspects the file, either as raw bytes or through
 * Python's configparser, which shares no code with the program. Because the settings are global,
 * init starts every test in a fresh folder and cleanup releases what a test left loaded.
 */
#include "uSettings.h"
#include "uSwitches.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Python's configparser as an outside reader: [[section, [[key, value], ...]], ...] in file order.
const char ConfigParserDump[] = R"(
import configparser, json, sys
parser = configparser.RawConfigParser()
parser.optionxform = str
with open(sys.argv[1], encoding="utf-8") as f:
    parser.read_file(f)
json.dump([[s, [[k, v] for k, v in parser.items(s)]] for s in parser.sections()], sys.stdout)
)";

// Opens the file as UTF-8 and keeps the case of keys, which configparser would otherwise lower.
// Its strict default also rejects a section or key that occurs twice, so a duplicate written by
// FreeSettings shows up as a failed read.
QJsonArray ReadWithConfigParser(const QString& path)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(ConfigParserDump), path});
    // The exit code counts only once the process has finished, so the wait is tested first; it
    // also fails when python3 cannot be started.
    if (!python.waitForFinished(20000) || python.exitCode() != 0)
        qWarning("configparser could not read %s: %s", qPrintable(path),
                 python.readAllStandardError().constData());
    // After a failure the output is no valid JSON and the result is an empty array, which then
    // fails the caller's comparison.
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

// The text must be a valid JSON array: a typo gives an empty array, the same as a failed read.
QJsonArray Json(const char* text)
{
    return QJsonDocument::fromJson(text).array();
}

} // namespace

class TestCfgIni : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void missingFileGivesDefaultsAndIsWrittenAtExit();
    void valuesThatAreNoNumbersGiveTheDefaults();
    void emptySearchWordStaysEmpty();
    void changedValuesCarryOverToTheNextRun();
    void exitKeepsEveryLineItDoesNotOwn();
    void fileFromAChineseWindowsStationKeepsItsBytes();
    void utf16FileIsReadAndKeptInItsEncoding();
    void unwritableFileGivesOneWarningAndNoCrash_data();
    void unwritableFileGivesOneWarningAndNoCrash();

private:
    // A failed check in here returns from this helper only; the test is marked failed but its body
    // runs on.
    void WriteFixture(const QByteArray& content);
    QByteArray ReadBack() const;

    // Replaced in init, which removes the previous folder with its content; until then a save made
    // in cleanup still has a place to go.
    std::unique_ptr<QTemporaryDir> FDir;
    QString FsCfgIni;
};

void TestCfgIni::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FsCfgIni = FDir->filePath(QStringLiteral("Cfg.ini"));
    // FreeSettings takes ShowStream from this global, not from IniOpt->ATShowStream. Some tests
    // leave it false, so it needs resetting here.
    gbShowStream = true;
}

void TestCfgIni::cleanup()
{
    // Also runs after tests that have freed the settings themselves, so a second call with nothing
    // loaded has to be harmless.
    FreeSettings();
}

void TestCfgIni::WriteFixture(const QByteArray& content)
{
    QFile file(FsCfgIni);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

QByteArray TestCfgIni::ReadBack() const
{
    QFile file(FsCfgIni);
    // The marker tells a file that cannot be opened from one that is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void TestCfgIni::missingFileGivesDefaultsAndIsWrittenAtExit()
{
    CreateSettings(FsCfgIni);
    QCOMPARE(IniOpt->ATUartSendIntervalMs, 1200);
    QCOMPARE(IniOpt->ATUdpSendIntervalMs, 1000);
    QCOMPARE(IniOpt->ATMaxReSendNum, 3);
    QCOMPARE(IniOpt->ATWaitModuleRespond, true);
    QCOMPARE(IniOpt->ATShowStream, true);
    QCOMPARE(IniRenova->RenovaDevMac, QString());
    QCOMPARE(IniRenova->RenovaPath, QString());
    QCOMPARE(IniRenova->RenovaChkMac, true);
    QCOMPARE(IniSearch->SearchWord, QStringLiteral("TARVO-SRCH"));
    QCOMPARE(IniSearch->SearchPort, 48899);
    QCOMPARE(IniSys->SystemLocale, -1);
    // Loading alone must not create the file; it appears with FreeSettings.
    QVERIFY(!QFile::exists(FsCfgIni));

    QVERIFY(FreeSettings());
    QVERIFY(!IniOpt && !IniRenova && !IniSearch && !IniSys);
    // Arrays compare in order, so this also fixes the order of sections and keys in a new file.
    // WaitModuleRespond is read but not among the keys written.
    QCOMPARE(ReadWithConfigParser(FsCfgIni), Json(R"([
        ["System", [["Locale", "-1"]]],
        ["Search", [["Word", "TARVO-SRCH"], ["Port", "48899"]]],
        ["Renova", [["DevMac", ""], ["DevIp", ""], ["LoIp", ""], ["Path", ""], ["ChkMac", "1"]]],
        ["AT", [["ATUartSendIntervalMs", "1200"], ["ATUdpSendIntervalMs", "1000"],
                ["ATMaxReSendNum", "3"], ["ShowStream", "1"]]]
    ])"));
}

void TestCfgIni::valuesThatAreNoNumbersGiveTheDefaults()
{
    WriteFixture("[AT]\n"
                 "ATUartSendIntervalMs=fast\n"
                 "ATUdpSendIntervalMs=1000ms\n"
                 "ATMaxReSendNum=\n"
                 "WaitModuleRespond=no\n"
                 "ShowStream=yes\n"
                 "[Renova]\n"
                 "ChkMac=off\n"
                 "[Search]\n"
                 "Port=abc\n"
                 "[System]\n"
                 "Locale=english\n");
    CreateSettings(FsCfgIni);

    QCOMPARE(IniOpt->ATUartSendIntervalMs, 1200);
    QCOMPARE(IniOpt->ATUdpSendIntervalMs, 1000);
    QCOMPARE(IniOpt->ATMaxReSendNum, 3);
    // Switches are stored as numbers, so the word "no" is not read as false: it counts as unusable
    // and the default true stands, as with "off" for ChkMac below.
    QCOMPARE(IniOpt->ATWaitModuleRespond, true);
    QCOMPARE(IniOpt->ATShowStream, true);
    QCOMPARE(IniRenova->RenovaChkMac, true);
    QCOMPARE(IniSearch->SearchPort, 48899);
    QCOMPARE(IniSys->SystemLocale, -1);
}

void TestCfgIni::emptySearchWordStaysEmpty()
{
    WriteFixture("[Search]\nWord=\nPort=1234\n");
    CreateSettings(FsCfgIni);
    // A key that is present but empty differs from a missing one: only the missing one gives
    // TARVO-SRCH.
    QCOMPARE(IniSearch->SearchWord, QString());
    QCOMPARE(IniSearch->SearchPort, 1234);

    QVERIFY(FreeSettings());
    const QJsonArray sections = ReadWithConfigParser(FsCfgIni);
    // Search comes first here, unlike in a new file, because a section already present keeps its
    // place and missing ones are added behind it.
    QCOMPARE(sections.first().toArray(), Json(R"(["Search", [["Word", ""], ["Port", "1234"]]])"));
}

void TestCfgIni::changedValuesCarryOverToTheNextRun()
{
    CreateSettings(FsCfgIni);
    IniOpt->ATUartSendIntervalMs = 500;
    IniOpt->ATUdpSendIntervalMs = 250;
    IniOpt->ATMaxReSendNum = 7;
    // The switch is changed through the global, as IniOpt->ATShowStream is not what gets saved.
    gbShowStream = false;
    IniRenova->RenovaDevMac = "D8:B0:4C:00:11:22";
    IniRenova->RenovaDevIp = "198.18.0.7";
    IniRenova->RenovaLoIp = "198.18.0.1";
    IniRenova->RenovaPath = "/home/tech/固件 v2.bin";
    IniRenova->RenovaChkMac = false;
    IniSearch->SearchWord = "  padded ";
    IniSearch->SearchPort = 1000;
    IniSys->SystemLocale = 2052;
    QVERIFY(FreeSettings());

    // The second run sees nothing but the file, since the first FreeSettings dropped the objects.
    CreateSettings(FsCfgIni);
    QCOMPARE(IniOpt->ATUartSendIntervalMs, 500);
    QCOMPARE(IniOpt->ATUdpSendIntervalMs, 250);
    QCOMPARE(IniOpt->ATMaxReSendNum, 7);
    QCOMPARE(IniOpt->ATShowStream, false);
    QCOMPARE(IniRenova->RenovaDevMac, QStringLiteral("D8:B0:4C:00:11:22"));
    QCOMPARE(IniRenova->RenovaDevIp, QStringLiteral("198.18.0.7"));
    QCOMPARE(IniRenova->RenovaLoIp, QStringLiteral("198.18.0.1"));
    QCOMPARE(IniRenova->RenovaPath, QStringLiteral("/home/tech/固件 v2.bin"));
    QCOMPARE(IniRenova->RenovaChkMac, false);
    QCOMPARE(IniSearch->SearchWord, QStringLiteral("padded")); // blanks around a value do not survive
    QCOMPARE(IniSearch->SearchPort, 1000);
    QCOMPARE(IniSys->SystemLocale, 2052);

    // The file still holds what the first run wrote, as the second has not been freed yet. Index 2
    // is Renova in the order of a new file: System, Search, Renova, AT.
    const QJsonArray sections = ReadWithConfigParser(FsCfgIni);
    QCOMPARE(sections.at(2).toArray(), Json(R"(["Renova", [["DevMac", "D8:B0:4C:00:11:22"],
        ["DevIp", "198.18.0.7"], ["LoIp", "198.18.0.1"], ["Path", "/home/tech/固件 v2.bin"], ["ChkMac", "0"]]])"));
}

void TestCfgIni::exitKeepsEveryLineItDoesNotOwn()
{
    // Section and key names differ in case from the program's own, one line has blanks around "=",
    // and false is spelled "00". All must be understood on loading yet come back unaltered.
    WriteFixture("; Tarvo settings\r\n"
                 "[at]\r\n"
                 "atuartsendintervalms = 500\r\n"
                 "WaitModuleRespond=00\r\n"
                 "ShowStream=0\r\n"
                 "Extra=kept\r\n"
                 "\r\n"
                 "[Custom]\r\n"
                 "Anything=goes\r\n"
                 "[SEARCH]\r\n"
                 "word=hello\r\n");
    CreateSettings(FsCfgIni);
    QCOMPARE(IniOpt->ATUartSendIntervalMs, 500);
    QCOMPARE(IniOpt->ATWaitModuleRespond, false);
    QCOMPARE(IniOpt->ATShowStream, false);
    QCOMPARE(IniSearch->SearchWord, QStringLiteral("hello"));
    // Without this the true set in init would be saved, turning ShowStream=0 into 1.
    gbShowStream = IniOpt->ATShowStream; // as the main window does when it is created

    QVERIFY(FreeSettings());
    // Missing keys go behind the last filled line of their section, so ATUdpSendIntervalMs lands
    // after Extra and before the blank line. Missing sections follow at the end, each after a
    // blank line, and new lines take the file's CRLF ending.
    QCOMPARE(ReadBack(), QByteArray("; Tarvo settings\r\n"
                                    "[at]\r\n"
                                    "atuartsendintervalms = 500\r\n"
                                    "WaitModuleRespond=00\r\n"
                                    "ShowStream=0\r\n"
                                    "Extra=kept\r\n"
                                    "ATUdpSendIntervalMs=1000\r\n"
                                    "ATMaxReSendNum=3\r\n"
                                    "\r\n"
                                    "[Custom]\r\n"
                                    "Anything=goes\r\n"
                                    "[SEARCH]\r\n"
                                    "word=hello\r\n"
                                    "Port=48899\r\n"
                                    "\r\n"
                                    "[System]\r\n"
                                    "Locale=-1\r\n"
                                    "\r\n"
                                    "[Renova]\r\n"
                                    "DevMac=\r\n"
                                    "DevIp=\r\n"
                                    "LoIp=\r\n"
                                    "Path=\r\n"
                                    "ChkMac=1\r\n"));
    // The five are at, Custom, SEARCH, System and Renova. configparser tells names apart by case,
    // so an added [AT] beside [at] would make six.
    QCOMPARE(ReadWithConfigParser(FsCfgIni).size(), 5);
}

void TestCfgIni::fileFromAChineseWindowsStationKeepsItsBytes()
{
    // "D:\固件\app.bin" in the Chinese Windows code page (GBK), with Chinese as the stored language.
    const QByteArray path = "D:\\\xB9\xCC\xBC\xFE\\app.bin";
    // Holds every key that FreeSettings writes, with ShowStream=1 matching the global from init,
    // so an unchanged save has nothing to add and the bytes can be compared whole.
    const QByteArray content = "[AT]\r\nATUartSendIntervalMs=200\r\nATUdpSendIntervalMs=1000\r\n"
                               "WaitModuleRespond=1\r\nATMaxReSendNum=3\r\nShowStream=1\r\n"
                               "[SEARCH]\r\nWord=\xC4\xA3\xBF\xE9\r\nPort=48899\r\n"
                               "[System]\r\nLocale=2052\r\n"
                               "[Renova]\r\nDevMac=0A1B2C3D4E5F\r\nDevIp=\r\nLoIp=\r\nPath=" +
                               path + "\r\nChkMac=0\r\n";
    WriteFixture(content);
    CreateSettings(FsCfgIni);
    QCOMPARE(IniRenova->RenovaPath, QString::fromUtf8("D:\\固件\\app.bin"));
    QCOMPARE(IniSearch->SearchWord, QString::fromUtf8("模块"));
    QVERIFY(FreeSettings());
    QCOMPARE(ReadBack(), content);

    // A changed value goes out in the file's own code page.
    CreateSettings(FsCfgIni);
    IniRenova->RenovaPath = QString::fromUtf8("D:\\新\\app.bin");
    QVERIFY(FreeSettings());
    // The new character is the two bytes D0 C2 in GBK; in UTF-8 it would take three. The untouched
    // Word must keep its bytes as well, or the file would mix encodings.
    QVERIFY(ReadBack().contains("Path=D:\\\xD0\xC2\\app.bin\r\n"));
    QVERIFY(ReadBack().contains("Word=\xC4\xA3\xBF\xE9\r\n"));
}

void TestCfgIni::utf16FileIsReadAndKeptInItsEncoding()
{
    // As Notepad saves it: UTF-16LE with its byte order mark.
    const QString text =
        QString::fromUtf8("[SEARCH]\r\nWord=模块\r\nPort=48899\r\n[Renova]\r\nPath=D:\\固件\\app.bin\r\n");
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    WriteFixture(utf16.encode(text));
    CreateSettings(FsCfgIni);
    QCOMPARE(IniSearch->SearchWord, QString::fromUtf8("模块"));
    QCOMPARE(IniRenova->RenovaPath, QString::fromUtf8("D:\\固件\\app.bin"));
    QVERIFY(FreeSettings());
    const QByteArray written = ReadBack();
    QVERIFY(written.startsWith("\xFF\xFE"));
    // The decoder drops the byte order mark, so the decoded text begins directly with "[SEARCH]".
    QStringDecoder fromUtf16(QStringDecoder::Utf16LE);
    const QString back = fromUtf16.decode(written);
    // Compared only up to [Renova], because that section gains its missing keys after Path and
    // more sections follow.
    QVERIFY2(back.startsWith(text.left(text.indexOf("[Renova]"))), qPrintable(back));
    QVERIFY(back.contains(QString::fromUtf8("[Renova]\r\nPath=D:\\固件\\app.bin\r\n")));
    // A second header would mean that the saver had not recognised the existing section and
    // appended its own.
    QCOMPARE(back.count("[Renova]"), 1);
    QCOMPARE(back.count("[SEARCH]"), 1);
}

void TestCfgIni::unwritableFileGivesOneWarningAndNoCrash_data()
{
    // Both rows make the save fail: a path below a regular file cannot exist, and a folder without
    // write permission takes no new file.
    QTest::addColumn<bool>("parentIsFile");
    QTest::newRow("folder is a regular file") << true;
    QTest::newRow("read-only folder") << false;
}

void TestCfgIni::unwritableFileGivesOneWarningAndNoCrash()
{
    QFETCH(bool, parentIsFile);

    const QString folder = FDir->filePath(QStringLiteral("program"));
    if (parentIsFile) {
        QFile plain(folder);
        QVERIFY(plain.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(QDir().mkdir(folder));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        // Permissions do not bind root, so a trial file shows whether the folder really refuses
        // writes before the test relies on it.
        QFile probe(folder + "/probe");
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("this user writes into read-only folders (root); the other row covers the failure");
        }
    }
    const QString cfgIni = folder + "/Cfg.ini";

    CreateSettings(cfgIni);
    // An expected message that never comes fails the test, and it is used up by one match.
    // Together with failOnWarning, which fails on any further warning, this demands exactly one.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Settings not saved: cannot write \"" +
                                                          QRegularExpression::escape(cfgIni) + "\": .+"));
    QTest::failOnWarning(QRegularExpression(".*"));
    // Kept in a variable because a failing QVERIFY returns at once, which would leave the folder
    // read-only and hinder its removal.
    const bool saved = FreeSettings();
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY(!saved);
    // The objects go even when saving failed, so the program can still end normally.
    QVERIFY(!IniOpt && !IniRenova && !IniSearch && !IniSys);
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCfgIni)
#include "tst_cfgini.moc"
