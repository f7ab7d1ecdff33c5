// The window in network mode under 100,000 junk datagrams on the search port, from unknown senders
// and from a listed module, in a test network: the window keeps answering, its memory stays bounded,
// no device is added or lost, and the next search lists every module again.
#include "FaultSupport.h"
#include "SkipWithoutTestLan.h"
#include "TestLan.h"
#include "TestModules.h"
#include "WindowProbe.h"
#include "uMain.h"
#include "uPropertyStore.h"
#include "uSettings.h"
#include "uSoftCfg.h"

#include <QAction>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTreeWidget>
#include <QUdpSocket>
#include <QtTest>
#include <memory>

namespace {

constexpr quint16 Port = 48899;
const QString Word = QStringLiteral("flood-word");
const QStringList ModuleIps = {"198.18.1.10", "198.18.1.11", "198.18.1.12"};

} // namespace

class TestSearchFlood : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestLan> lan;
    std::unique_ptr<TestModules> modules;
    std::unique_ptr<QUdpSocket> stranger;
    std::unique_ptr<TPropertyStore> store;
    std::unique_ptr<TfrmMain> window;

    QTreeWidget* list() const { return FindControl<QTreeWidget>(window.get(), "cxListViewDevs"); }
    // The search button rests for a moment after each search.
    void search()
    {
        auto* action = FindControl<QAction>(window.get(), "ActionSearch");
        QTRY_VERIFY(action->isEnabled());
        action->trigger();
    }

private slots:
    void initTestCase()
    {
        SKIP_WITHOUT_TEST_LAN();
        lan = std::make_unique<TestLan>(QList<TestLan::Link>{
            {"198.18.1.1/24", {"198.18.1.10/24", "198.18.1.11/24", "198.18.1.12/24", "198.18.1.20/24"}}});
        QVERIFY2(lan->Error().isEmpty(), qPrintable(lan->Error()));
        QVERIFY(lan->EnterModules());
        modules = std::make_unique<TestModules>(Word, Port);
        QVERIFY(modules->Listen());
        for (int i = 0; i < ModuleIps.size(); ++i)
            QVERIFY(
                modules->Add({ModuleIps[i], QStringLiteral("0A1B2C3D4E%1").arg(i, 2, 10, QLatin1Char('0')),
                              QStringLiteral("m%1").arg(i), QStringLiteral("V1")}));
        stranger = std::make_unique<QUdpSocket>();
        QVERIFY(stranger->bind(QHostAddress("198.18.1.20"), 0));
        QVERIFY(lan->EnterTool());

        const QString folder = QDir::currentPath();
        CreateSettings(folder + "/Cfg.ini");
        IniSearch->SearchWord = Word;
        store = std::make_unique<TPropertyStore>(folder + "/SoftCfg.ini", SoftCfgControls());
        window = std::make_unique<TfrmMain>(*store);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        FindControl<QAction>(window.get(), "ActionUseUdp")->trigger();
    }
    void cleanupTestCase()
    {
        window.reset();
        if (IniOpt)
            FreeSettings();
        stranger.reset();
        modules.reset();
        if (lan)
            lan->EnterHost();
        lan.reset();
    }

    void junkFloodLeavesTheListAndTheWindowWorking()
    {
        constexpr int Datagrams = 100000;
        constexpr int Batch = 100;
        search();
        QTRY_COMPARE(list()->topLevelItemCount(), 3);

        // Near misses of a four-field reply: a bad MAC, an octet of 256, too few fields, empty
        // quoted fields, and two texts with no fields at all.
        const QList<QByteArray> looksValid = {"198.18.1.20,NOTAMAC,x,V1",
                                              "198.18.1.256,0A1B2C3D4E99,x,V1",
                                              "1.2.3.4,0A1B2C3D4E99",
                                              "\"\",\"\",\"\",\"\"",
                                              "+WMODE:FPOK",
                                              "OK"};
        // A fixed seed makes each run send the same bytes.
        QRandomGenerator random(11);
        const qint64 before = ResidentBytes();
        TResponsiveness responsiveness;
        QElapsedTimer clock;
        clock.start();
        for (int sent = 0; sent < Datagrams; sent += Batch) {
            for (int i = 0; i < Batch; ++i) {
                QByteArray datagram;
                if (i % 4 == 0) {
                    // In one batch i takes 0, 4, 8 and so on, which reaches only every second
                    // entry. Adding the batch number shifts this: batch 0 uses entries 0, 4 and 2,
                    // batch 1 uses 1, 5 and 3.
                    datagram = looksValid[(sent / Batch + i) % looksValid.size()];
                } else {
                    // The upper bound is excluded, so sizes run from 1 to 1399 bytes and fit an
                    // ordinary Ethernet frame.
                    datagram.resize(int(random.bounded(1, 1400)));
                    for (char& byte : datagram)
                        byte = char(random.bounded(256));
                }
                // Every other one from a listed module, whose datagrams are replies, not searches.
                if (i % 2)
                    modules->Send(i % 3, QHostAddress("198.18.1.1"), Port, datagram);
                else
                    stranger->writeDatagram(datagram, QHostAddress("198.18.1.1"), Port);
            }
            // Sender and window share this thread, so without these calls the window would read
            // nothing, and the gap timer would not fire, until all datagrams were sent.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        }
        // Lets the window work off what is still queued, and the timer note the last gap, before
        // anything is measured.
        QTest::qWait(500);
        const qint64 growth = ResidentBytes() - before;
        qInfo("%d junk datagrams in %lld ms: longest unanswered turn %lld ms, resident memory %+lld KiB",
              Datagrams, clock.elapsed(), responsiveness.LongestGapMs(), growth / 1024);

        QVERIFY2(responsiveness.LongestGapMs() < 1000,
                 qPrintable(QString::number(responsiveness.LongestGapMs())));
        // The limit of 128 MiB comes to about 1340 bytes for each datagram sent.
        QVERIFY2(growth < 128 * 1024 * 1024, qPrintable(QString::number(growth / 1024)));
        QCOMPARE(list()->topLevelItemCount(), 3);
        // Proves that the stranger's junk reached the window; otherwise the checks above would
        // also pass if nothing had arrived.
        QVERIFY(MainLogText(window.get()).contains("198.18.1.1:48899 <- 198.18.1.20:"));

        // Still serving: the list is emptied and filled again by a search.
        FindControl<QPushButton>(window.get(), "cxButtonClearLvDevs")->click();
        QTRY_COMPARE(list()->topLevelItemCount(), 0);
        search();
        QTRY_COMPARE(list()->topLevelItemCount(), 3);
    }
};

QTEST_MAIN(TestSearchFlood)
#include "tst_SearchFlood.moc"
