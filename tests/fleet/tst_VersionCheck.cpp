// The version check of restarted network modules, on a test network: Read is called from the
// handlers of other modules' upgrades, so it looks for the module with a search that runs from the
// event loop instead of waiting inside the caller.
#include "CliTestLan.h"
#include "SkipWithoutTestLan.h"
#include "uVersionCheck.h"

#include <QDir>
#include <QElapsedTimer>
#include <QtTest>
#include <optional>

namespace {

const QString ToolIp = QStringLiteral("198.18.40.1");
const QString ModuleIp = QStringLiteral("198.18.40.2");
constexpr int SearchWaitMs = 800;

} // namespace

class TestVersionCheck : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestLan> lan;
    ModuleSimulator simulator;

private slots:
    void initTestCase()
    {
        SKIP_WITHOUT_TEST_LAN();
        lan = std::make_unique<TestLan>(QList<TestLan::Link>{{ToolIp + "/24", {ModuleIp + "/24"}}});
        QVERIFY2(lan->Error().isEmpty(), qPrintable(lan->Error()));
        QVERIFY(StartNetworkModules(*lan, simulator, QDir::currentPath(),
                                    {"--udp-addr", ModuleIp, "--fw-version", "V2.0.0"}, 1));
    }

    void cleanupTestCase() { simulator.Stop(); }

    void readReturnsWhileTheSearchRuns_data()
    {
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("version");
        QTest::newRow("module answers") << "02AABB000001"
                                        << "V2.0.0";
        QTest::newRow("module never found") << "02AABB0000FF" << QString();
    }
    void readReturnsWhileTheSearchRuns()
    {
        QFETCH(QString, mac);
        QFETCH(QString, version);
        TSearchOptions options;
        options.sWord = QStringLiteral("TARVO-SRCH");
        options.iPort = 48899;
        options.iWaitMs = SearchWaitMs;
        TVersionCheck check(QStringLiteral("V2.0.0"), options, TAnswerPacing{}, 1);
        std::optional<QString> read;
        QElapsedTimer clock;
        clock.start();
        check.Read(mac, [&](const QString& AsVersion) { read = AsVersion; });
        QCOMPARE_LT(clock.elapsed(), SearchWaitMs / 2);
        QVERIFY(!read);
        QTRY_VERIFY_WITH_TIMEOUT(read.has_value(), 10000);
        QCOMPARE(*read, version);
    }
};

QTEST_GUILESS_MAIN(TestVersionCheck)
#include "tst_VersionCheck.moc"
