/*
 * Compares the local address list with what the ip command prints, reads the version text from the
 * running test program and from files that carry none, and switches the string lookup on and off.
 * The lookup outlives a test, so it is reset after each one. Files the tests write share one
 * temporary folder, which goes away with the test object.
 */
#include "uPublic.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

constexpr TResString resSample{"resSample", "Query success"};

} // namespace

class TestSystemFunctions : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void getLocalIPsReplacesTheListWithNonLoopbackIPv4();
    void fileVersionOfAFileBuiltByThisProject();
    void fileVersionIsEmptyForOtherFiles_data();
    void fileVersionIsEmptyForOtherFiles();
    void resStringAnswersEnglishUntilALookupIsInstalled();

private:
    QTemporaryDir FDir;
};

void TestSystemFunctions::cleanup()
{
    // Runs after a failed check too, so a lookup left installed cannot reach the next test.
    SetResStringLookup(nullptr);
}

// The addresses the system itself reports for its interfaces that are up, loopback left out.
void TestSystemFunctions::getLocalIPsReplacesTheListWithNonLoopbackIPv4()
{
    QProcess ip;
    ip.start(QStringLiteral("ip"), {"-4", "-o", "addr", "show", "up"});
    if (!ip.waitForFinished(10000) || ip.exitCode() != 0)
        QSKIP("the ip command is not available here");
    QStringList expected;
    // The slash must match but stays outside the capture, which drops the prefix length. A line
    // without a match captures an empty string and is skipped.
    static const QRegularExpression inet(QStringLiteral("\\binet (\\d+\\.\\d+\\.\\d+\\.\\d+)/"));
    for (const QString& line : QString::fromLocal8Bit(ip.readAllStandardOutput()).split(u'\n')) {
        const QString address = inet.match(line).captured(1);
        if (!address.isEmpty() && !address.startsWith("127."))
            expected << address;
    }

    // If the call appended instead of replacing, this entry would survive and break the
    // comparison.
    QStringList ips{"stale"};
    const int count = GetLocalIPs(ips);

    QCOMPARE(count, ips.size());
    // Sorting both lists leaves interface order out of the comparison; a duplicate would still
    // count.
    ips.sort();
    expected.sort();
    QCOMPARE(ips, expected);
}

void TestSystemFunctions::fileVersionOfAFileBuiltByThisProject()
{
    const QString program = QCoreApplication::applicationFilePath();
    QCOMPARE(GetFileVersionText(program), QString(TARVO_EXPECTED_VERSION));

    // The version travels with the file, as a version resource does.
    const QString copy = FDir.filePath("moved-program");
    QVERIFY(QFile::copy(program, copy));
    QCOMPARE(GetFileVersionText(copy), QString(TARVO_EXPECTED_VERSION));
}

void TestSystemFunctions::fileVersionIsEmptyForOtherFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");

    // The literal is split because a hex escape takes every hex digit after it, and the E of ELF
    // is one.
    QTest::newRow("foreign file") << "foreign.bin"
                                  << QByteArray("\x7f"
                                                "ELF not ours 1.2.3");
    QTest::newRow("empty file") << "empty.bin" << QByteArray();
    QTest::newRow("missing file") << "missing.bin" << QByteArray();
    QTest::newRow("folder") << "." << QByteArray();
    // This device never reaches an end of file, so reading it whole would never return.
    QTest::newRow("device") << "/dev/zero" << QByteArray();
}

void TestSystemFunctions::fileVersionIsEmptyForOtherFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);

    const QString path = QDir::isAbsolutePath(name) ? name : FDir.filePath(name);
    // The folder and the device exist already, so neither is opened for writing.
    if (name != "missing.bin" && !QFileInfo::exists(path)) {
        // Leaving this block closes the file, which flushes the content before the version is
        // read.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QCOMPARE(GetFileVersionText(path), QString());
}

void TestSystemFunctions::resStringAnswersEnglishUntilALookupIsInstalled()
{
    QCOMPARE(GetResString(resSample), QString("Query success"));

    SetResStringLookup([](const TResString& res) { return QString("zh:") + res.name; });
    QCOMPARE(GetResString(resSample), QString("zh:resSample"));

    SetResStringLookup(nullptr);
    QCOMPARE(GetResString(resSample), QString("Query success"));
}

QTEST_GUILESS_MAIN(TestSystemFunctions)
#include "tst_SystemFunctions.moc"
