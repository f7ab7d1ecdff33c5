/*
 * Drives the upgrade plug-in through the plug-in host, with a recording transport in place of a
 * real port. The host and the loaded library live across all tests, so each test builds on the
 * ones before it: first without the plug-in, then loading it, using its window and finally
 * unloading it. Before each test the transport is replaced and the release counter cleared, so
 * port handling is judged afresh while the window carries over. Callbacks from the host feed the
 * counter and the list of warnings.
 */
#include "RecordingTrx.h"
#include "uLanguageFile.h"
#include "uLocalizer.h"
#include "uPluginHost.h"
#include "uPluginManager.h"
#include "uPluginPaths.h"
#include "uQFormService.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

// The real plug-in library from the program folder, driven through the host as the main window
// drives it. The order of the tests follows the program's life: before loading, loaded, unloaded.
class TestRenovaService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void withoutThePluginThePortStays();
    void programFolderLoadsOnlyThePlugin();
    void upgradeFreesThePortAndShowsTheWindow();
    void windowFollowsTheProgramLanguage();
    void transportThatWillNotStopStillShowsTheWindow();
    void unloadRemovesServiceAndWindow();

private:
    // Kept here rather than in a test so that the plug-in stays loaded from one test to the next;
    // the last test destroys it on purpose.
    std::unique_ptr<TPluginHost> host;
    std::unique_ptr<RecordingTrx> trx;
    int released = 0;
    QStringList warnings;
};

void TestRenovaService::initTestCase()
{
    host = std::make_unique<TPluginHost>();
    // The host asks for the transport through this callback each time, so it gets the object that
    // init() has just made and not a pointer to the one before.
    host->CurrentTransport = [this]() -> ISend* { return trx.get(); };
    host->OnTransportReleased = [this] { ++released; };
    // Warnings add up over the whole run, as init() does not clear them. The check after loading
    // therefore also covers the attempt made before any plug-in was there.
    host->OnLogWarn = [this](const QString& AsText) { warnings.append(AsText); };
}

void TestRenovaService::init()
{
    trx = std::make_unique<RecordingTrx>();
    released = 0;
}

void TestRenovaService::withoutThePluginThePortStays()
{
    // With no upgrade service to show, the action reports false and must leave the transport
    // running, so a missing plug-in does not cost the user the connection.
    QVERIFY(!host->ActionRenovaExecute());
    QVERIFY(trx->bActive);
    QCOMPARE(released, 0);
}

void TestRenovaService::programFolderLoadsOnlyThePlugin()
{
    host->LoadPlugins(QStringLiteral(TARVO_BIN_DIR));
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    bool renovaLoaded = false;
    for (const QString& file : TPluginManager::Instance().LoadedPlugins()) {
        // The kit itself sits beside the program but is no plug-in.
        QVERIFY(!file.contains(QStringLiteral("pluginkit")));
        // Loading is judged by the file name alone, whatever the folder. Finding the service
        // afterwards shows that the library also registered itself under the agreed path.
        renovaLoaded = renovaLoaded || QFileInfo(file).fileName() == QStringLiteral("libRenova.so");
    }
    QVERIFY(renovaLoaded);
    QVERIFY(std::dynamic_pointer_cast<TQFormService>(TPluginManager::Instance().Find(RenovaServicePath)));
}

void TestRenovaService::upgradeFreesThePortAndShowsTheWindow()
{
    QVERIFY(host->ActionRenovaExecute());
    // The loader needs the port for itself, so the transport is stopped and its release reported
    // exactly once.
    QVERIFY(!trx->bActive);
    QCOMPARE(released, 1);
    auto service =
        std::dynamic_pointer_cast<TQFormService>(TPluginManager::Instance().Find(RenovaServicePath));
    QWidget* window = service->Form();
    QVERIFY(window);
    QCOMPARE(window->objectName(), QStringLiteral("frmRenova"));
    QVERIFY(window->isVisible());
    QVERIFY(!window->isModal());
    QCOMPARE(window->findChild<QLabel*>("dxStatusBar1Panel")->text(), QStringLiteral("Not Start"));

    // Single instance: a second show keeps the same window; an inactive port stays inactive.
    window->close();
    QVERIFY(!window->isVisible());
    // The transport is already stopped at this point. The action still succeeds, but with nothing
    // to release the counter stays at 1.
    QVERIFY(host->ActionRenovaExecute());
    QCOMPARE(service->Form(), window);
    QVERIFY(window->isVisible());
    QCOMPARE(released, 1);
}

// The library asks the program's language and hears of its changes, not a copy of its own.
void TestRenovaService::windowFollowsTheProgramLanguage()
{
    // Uses the window made by the preceding test: Form() does not create one, so this test cannot
    // run on its own.
    QWidget* window =
        std::dynamic_pointer_cast<TQFormService>(TPluginManager::Instance().Find(RenovaServicePath))->Form();
    const QString fileName = QDir::currentPath() + QStringLiteral("/Language.ini");
    QVERIFY(CreateDefaultLanguageFile(fileName));
    TLocalizer localizer(fileName);
    QVERIFY(localizer.Reload());
    localizer.Activate(localizer.IndexOfLocale(ChineseLocaleId));
    QCOMPARE(window->findChild<QPushButton*>("cxButtonStartUp")->text(), QString::fromUtf8("开始升级"));
    QCOMPARE(window->findChild<QLabel*>("dxStatusBar1Panel")->text(), QString::fromUtf8("未开始"));
    // Returns to the built-in English, so later tests do not inherit Chinese texts.
    localizer.Activate(-1);
    QCOMPARE(window->findChild<QPushButton*>("cxButtonStartUp")->text(), QStringLiteral("Start Update"));
}

void TestRenovaService::transportThatWillNotStopStillShowsTheWindow()
{
    // Makes the transport refuse to stop. The action still returns true and shows the window, but
    // with the port not given up no release may be reported.
    trx->bMayStop = false;
    QVERIFY(host->ActionRenovaExecute());
    QVERIFY(trx->bActive);
    QCOMPARE(released, 0);
    auto service =
        std::dynamic_pointer_cast<TQFormService>(TPluginManager::Instance().Find(RenovaServicePath));
    QVERIFY(service->Form());
    QVERIFY(service->Form()->isVisible());
}

void TestRenovaService::unloadRemovesServiceAndWindow()
{
    auto service =
        std::dynamic_pointer_cast<TQFormService>(TPluginManager::Instance().Find(RenovaServicePath));
    QPointer<QWidget> window = service->Form();
    // The reference must go before the host: while held, it would keep the service and its window
    // alive, and the last check would fail. The QPointer stays behind to see the window deleted.
    service.reset();
    host.reset();
    QVERIFY(!TPluginManager::Instance().Find(RenovaServicePath));
    QVERIFY(!window);
}

QTEST_MAIN(TestRenovaService)
#include "tst_RenovaService.moc"
