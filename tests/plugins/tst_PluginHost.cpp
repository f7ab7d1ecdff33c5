/*
 * Loads real plug-in libraries and checks the traffic between them, the host and a recording
 * transport. Messages for a device travel by name through the notification manager to the host,
 * which passes them to the transport or the log; text from a device is published the other way.
 * One host serves all tests, while each test gets a new transport and device. The order of the
 * tests matters: the first checks what loading left behind, and the last destroys the host.
 */
#include "RecordingTrx.h"
#include "uPluginHost.h"
#include "uPluginManager.h"
#include "uPluginPaths.h"
#include "uQParams.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

// The device's MAC is part of both message names: "Dll2Dev/" plus the MAC leads to the device, and
// the MAC plus "/Dev2Dll" carries what it sent.
const QString Mac = QStringLiteral("0A1B2C3D4E5F");

// Keeps a copy of the parameters of each message it hears, in order of arrival, and leaves the
// flag argument untouched.
class RecordingNotify : public IQNotify
{
public:
    std::vector<TQParams> Heard;
    void Notify(int, const TQParams& AParams, bool&) override { Heard.push_back(AParams); }
};

// Both parameters are unnamed, so their position carries the meaning: the command first, then its
// text.
TQParams Message(const QString& AsCommand, const QString& AsText)
{
    TQParams params;
    params.Add(QString(), ptUtf8String, AsCommand);
    params.Add(QString(), ptUtf8String, AsText);
    return params;
}

// Goes through the manager, so only current subscribers hear it. That is how the tests can tell
// whether the host is still listening.
void Send(const QString& AsName, const TQParams& AParams)
{
    TQNotifyManager& notifications = TPluginManager::Instance().NotifyManager();
    notifications.Send(notifications.IdByName(AsName), AParams);
}

// Runs AStep once the test plug-in's dialog is open, then closes the dialog.
void WhileDialogOpen(const QString& AsService, std::function<void(QDialog*)> AStep)
{
    // The timer fires only once an event loop runs, which is the dialog's own loop after the
    // click. Call this before the click, therefore. The lambda copies its captures because this
    // function has returned by then, but locals that AStep refers to must still be alive.
    QTimer::singleShot(0, [=] {
        QDialog* dialog = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QStringLiteral("TestMenuDialog_") + AsService)
                dialog = static_cast<QDialog*>(widget);
        if (dialog && dialog->isVisible())
            AStep(dialog);
        // Rejected even if the step was skipped, so that the click which opened the dialog can
        // return.
        if (dialog)
            dialog->reject();
    });
}

} // namespace

// The plug-ins are loaded once per process, as in the program: the folder is assembled and loaded
// in initTestCase, and the last test unloads them.
class TestPluginHost : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void brokenLibraryIsReportedAndOthersSkippedQuietly();
    void menuEntriesFollowTheBuiltInOnes();
    void clickHandsOverDeviceAndCarriesMessagesWhileOpen();
    void messageTargets_data();
    void messageTargets();
    void receivedTextIsPublished();
    void serialUpgradeEndIsHandedToTheProgram();
    void clickWithoutDeviceDoesNothing();
    void unloadRemovesTheServices();

private:
    std::unique_ptr<TPluginHost> host;
    std::unique_ptr<RecordingTrx> trx;
    // Filled while loading in initTestCase and deliberately not cleared in init, unlike hints,
    // because the first test still has to read it.
    QStringList warnings;
    QStringList hints;
    bool serialMode = false;
    // Belongs to the current trx, so init fetches it again whenever it replaces the transport.
    TDevice* menuDevice = nullptr;
};

void TestPluginHost::initTestCase()
{
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(folder));
    // Two working plug-ins and one proper library that is no plug-in; the last must be passed over
    // without a warning.
    for (const char* name :
         {"libplugins_testmenu_a.so", "libplugins_testmenu_b.so", "libplugins_notaplugin.so"})
        QVERIFY(QFile::copy(QStringLiteral(TEST_PLUGIN_DIR "/") + QLatin1String(name),
                            folder + QLatin1Char('/') + QLatin1String(name)));
    QFile broken(folder + QStringLiteral("/libbroken.so"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("this is no shared library");
    // Closed before loading, so that the text is really in the file when the host tries it.
    broken.close();
    // Subfolders are not searched.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub")));
    // The copy gets a name of its own, so it would stand out in the list of loaded plug-ins if
    // subfolders were searched.
    QVERIFY(QFile::copy(QStringLiteral(TEST_PLUGIN_DIR "/libplugins_testmenu_a.so"),
                        folder + QStringLiteral("/sub/libplugins_testmenu_c.so")));

    host = std::make_unique<TPluginHost>();
    // Reads the member at each call instead of holding a pointer, since init swaps the transport
    // and messageTargets takes it away for a while.
    host->CurrentTransport = [this]() -> ISend* { return trx.get(); };
    host->IsSerialMode = [this] { return serialMode; };
    host->OnLogHint = [this](const QString& AsText) { hints.append(AsText); };
    host->OnLogWarn = [this](const QString& AsText) { warnings.append(AsText); };
    host->LoadPlugins(folder);
    // The second call must change nothing: the next test expects a single warning and two loaded
    // plug-ins.
    host->LoadPlugins(folder);
}

void TestPluginHost::init()
{
    // A new transport starts with an empty Sent list, so the counts in each test begin at zero.
    trx = std::make_unique<RecordingTrx>();
    menuDevice = trx->AddDevice(Mac);
    menuDevice->SetDsIp(QStringLiteral("192.168.1.20"));
    menuDevice->SetDsName(QStringLiteral("Node7"));
    menuDevice->SetDsVer(QStringLiteral("V1.2"));
    hints.clear();
    serialMode = false;
}

void TestPluginHost::brokenLibraryIsReportedAndOthersSkippedQuietly()
{
    // One warning for libbroken.so, although the folder was loaded twice.
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings[0].contains(QStringLiteral("libbroken.so")), qPrintable(warnings[0]));
    QStringList loaded;
    for (const QString& file : TPluginManager::Instance().LoadedPlugins())
        loaded.append(QFileInfo(file).fileName());
    QCOMPARE(loaded, (QStringList{QStringLiteral("libplugins_testmenu_a.so"),
                                  QStringLiteral("libplugins_testmenu_b.so")}));
}

void TestPluginHost::menuEntriesFollowTheBuiltInOnes()
{
    QMenu menu;
    for (const char* builtIn : {"Query", "Upgrade", "Copy"})
        menu.addAction(QLatin1String(builtIn));
    host->FillDeviceMenu(&menu, [this] { return menuDevice; });
    const QList<QAction*> actions = menu.actions();
    QCOMPARE(actions.size(), 5);
    QCOMPARE(actions[3]->text(), QStringLiteral("Test"));
    // The number counts the plug-in entries from zero, not the rows of the menu, and
    // DoPluginItemClick takes the same kind of number. Row 3 therefore carries 0.
    QCOMPARE(actions[3]->data().toInt(), 0);
    // Without a caption in its answer the entry shows the service name.
    QCOMPARE(actions[4]->text(), QStringLiteral("MenuB"));
    QCOMPARE(actions[4]->data().toInt(), 1);
}

void TestPluginHost::clickHandsOverDeviceAndCarriesMessagesWhileOpen()
{
    // With a default binding the request must still contain BindIP, but with an empty value.
    menuDevice->SetDBinding(TrSocketBinding{});
    auto setMessages = std::make_shared<RecordingNotify>();
    TQNotifyManager& notifications = TPluginManager::Instance().NotifyManager();
    // Subscribed before the click, because the request is sent while the click is being handled.
    notifications.Subscribe(notifications.IdByName(QStringLiteral("TestMenu/MenuA/SetMessage")), setMessages);
    QMenu menu;
    host->FillDeviceMenu(&menu, [this] { return menuDevice; });

    int notifyIdWhileOpen = -1;
    WhileDialogOpen(QStringLiteral("MenuA"), [&](QDialog*) {
        // Saved here and compared later, since the id is expected back at -1 once the dialog has
        // closed.
        notifyIdWhileOpen = menuDevice->NotifyId();
        Send(QStringLiteral("Dll2Dev/") + Mac, Message(QStringLiteral("Str"), QStringLiteral("AT+VER")));
        Send(QStringLiteral("Dll2Dev/") + Mac, Message(QStringLiteral("Log"), QStringLiteral("hello")));
        // An unknown command must be ignored: the counts below leave room for one sent text and
        // two hints only.
        Send(QStringLiteral("Dll2Dev/") + Mac, Message(QStringLiteral("Reboot"), QStringLiteral("now")));
        // The plug-in answers device text with a log message of its own.
        host->DoRcvStr(menuDevice, QStringLiteral("+OK"));
    });
    // Returns only after the step above has run and the dialog was rejected, so all results can be
    // checked directly below.
    menu.actions().at(0)->trigger();

    QCOMPARE(setMessages->Heard.size(), size_t(1));
    const TQParams& request = setMessages->Heard[0];
    // The request is compared by position, name and type. The parameter "@" comes first and holds
    // the command.
    const QStringList names = {"@", "IP", "Name", "MAC", "Ver", "BindIP"};
    const QStringList values = {"SetMessage", "192.168.1.20", "Node7", Mac, "V1.2", ""};
    QCOMPARE(request.Count(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(request.Item(i)->Name(), names[i]);
        QCOMPARE(request.Item(i)->AsString(), values[i]);
        QCOMPARE(request.Item(i)->ParamType(), ptUtf8String);
    }
    QCOMPARE(notifyIdWhileOpen, notifications.IdByName(QStringLiteral("Dll2Dev/") + Mac));
    QCOMPARE(trx->Sent.size(), size_t(1));
    QCOMPARE(trx->Sent[0].first, menuDevice);
    QCOMPARE(trx->Sent[0].second, QStringLiteral("AT+VER"));
    // The first hint comes from the Log message; the second is the plug-in's reply to the device
    // text, which travelled through the host both ways.
    QCOMPARE(hints, (QStringList{QStringLiteral("hello"), QStringLiteral("echo +OK")}));

    // Closed: the host no longer listens for that device.
    QCOMPARE(menuDevice->NotifyId(), -1);
    // The same message and device text as before, now with no effect: both counts stay where they
    // were.
    Send(QStringLiteral("Dll2Dev/") + Mac, Message(QStringLiteral("Str"), QStringLiteral("AT+VER")));
    host->DoRcvStr(menuDevice, QStringLiteral("+OK"));
    QCOMPARE(trx->Sent.size(), size_t(1));
    QCOMPARE(hints.size(), 2);
}

void TestPluginHost::messageTargets_data()
{
    QTest::addColumn<bool>("serial");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("reachesDevice");

    // With a network transport the MAC in the name has to match a known device. In serial mode the
    // MAC is not looked at, so a foreign one or none at all still reaches the device.
    QTest::newRow("network: the named device") << false << "Dll2Dev/" + Mac << true;
    QTest::newRow("network: unknown MAC ignored") << false << "Dll2Dev/FFFFFFFFFFFF" << false;
    QTest::newRow("network: bare name ignored") << false << "Dll2Dev/" << false;
    QTest::newRow("serial: any MAC means the serial device") << true << "Dll2Dev/FFFFFFFFFFFF" << true;
    QTest::newRow("serial: bare name") << true << "Dll2Dev/" << true;
}

void TestPluginHost::messageTargets()
{
    QFETCH(bool, serial);
    QFETCH(QString, name);
    QFETCH(bool, reachesDevice);
    serialMode = serial;
    const int id = TPluginManager::Instance().NotifyManager().IdByName(name);
    // Calls the host directly instead of sending, so names it has not subscribed to are tested as
    // well.
    host->Notify(id, Message(QStringLiteral("Str"), QStringLiteral("AT+VER")));
    QCOMPARE(trx->Sent.size(), size_t(reachesDevice ? 1 : 0));
    if (reachesDevice)
        QCOMPARE(trx->Sent[0].first, menuDevice);

    // Without a transport nothing happens at all.
    std::unique_ptr<RecordingTrx> keep = std::move(trx);
    // The transport has been moved away, so CurrentTransport returns null. A Log message needs no
    // device, yet it must be dropped too.
    host->Notify(id, Message(QStringLiteral("Log"), QStringLiteral("lost")));
    QVERIFY(hints.isEmpty());
    // Put back after the check; keep held the transport alive meanwhile, and with it the device.
    trx = std::move(keep);
}

void TestPluginHost::receivedTextIsPublished()
{
    auto listener = std::make_shared<RecordingNotify>();
    TQNotifyManager& notifications = TPluginManager::Instance().NotifyManager();
    notifications.Subscribe(notifications.IdByName(Mac + QStringLiteral("/Dev2Dll")), listener);
    host->DoRcvStr(menuDevice, QStringLiteral("+OK"));
    QCOMPARE(listener->Heard.size(), size_t(1));
    QCOMPARE(listener->Heard[0].Count(), 1);
    QCOMPARE(listener->Heard[0].Item(0)->Name(), QString());
    // Device text goes out as one unnamed Unicode parameter, whereas the messages towards the
    // device use UTF-8 ones.
    QCOMPARE(listener->Heard[0].Item(0)->ParamType(), ptUnicodeString);
    QCOMPARE(listener->Heard[0].Item(0)->AsString(), QStringLiteral("+OK"));
}

void TestPluginHost::serialUpgradeEndIsHandedToTheProgram()
{
    QStringList ends;
    host->OnSerialUpgradeEnded = [&ends](const QString& AsPort, const QString& AsFile, bool ASucceeded,
                                         const QString& AsError) {
        ends << QStringList{AsPort, AsFile, ASucceeded ? "ok" : "failed", AsError}.join('|');
    };
    // Read by name, in any order; a missing one reads as empty.
    TQParams failed;
    // The error comes first and the file is left out, so reading by position would mix up the
    // fields. The missing file shows as the empty part in "/dev/ttyUSB0||failed|Update failure".
    failed.Add(RenovaErrorParam, ptUtf8String, QStringLiteral("Update failure"));
    failed.Add(RenovaResultParam, ptUtf8String, QStringLiteral("failed"));
    failed.Add(RenovaPortParam, ptUtf8String, QStringLiteral("/dev/ttyUSB0"));
    Send(RenovaEndedName, failed);
    TQParams passed;
    passed.Add(RenovaPortParam, ptUtf8String, QStringLiteral("/dev/ttyUSB1"));
    passed.Add(RenovaFileParam, ptUtf8String, QStringLiteral("/fw/app.hex"));
    passed.Add(RenovaResultParam, ptUtf8String, QStringLiteral("ok"));
    Send(RenovaEndedName, passed);
    // The callback refers to the local list, so it is removed before that list goes out of scope.
    host->OnSerialUpgradeEnded = nullptr;
    QCOMPARE(ends, QStringList({"/dev/ttyUSB0||failed|Update failure", "/dev/ttyUSB1|/fw/app.hex|ok|"}));
}

void TestPluginHost::clickWithoutDeviceDoesNothing()
{
    QMenu menu;
    // The menu is filled as usual, but at the time of the click there is no device to hand over.
    host->FillDeviceMenu(&menu, [] { return nullptr; });
    bool opened = false;
    WhileDialogOpen(QStringLiteral("MenuA"), [&](QDialog*) { opened = true; });
    host->DoPluginItemClick(0);
    // Lets the timer from WhileDialogOpen fire; without this wait opened would stay false whatever
    // the click did.
    QTest::qWait(20);
    QVERIFY(!opened);
    host->FillDeviceMenu(&menu, [this] { return menuDevice; });
    // There are two entries, 0 and 1, so 7 and -1 lie beyond either end. The device is available
    // this time, which leaves the number as the only reason to do nothing.
    host->DoPluginItemClick(7);
    host->DoPluginItemClick(-1);
    QCOMPARE(menuDevice->NotifyId(), -1);
}

// Has to stay the last slot, because the tests before it use the host and the plug-ins that are
// released here.
void TestPluginHost::unloadRemovesTheServices()
{
    // The shared pointer keeps the folder alive, so it can still be counted after the plug-ins are
    // gone.
    auto folder = std::dynamic_pointer_cast<TQServices>(TPluginManager::Instance().Find(DevPopupMenuPath));
    QVERIFY(folder);
    QCOMPARE(folder->Count(), 2);
    // Destroying the host is what unloads the plug-ins: their two services leave the folder and
    // the list of loaded files becomes empty.
    host.reset();
    QCOMPARE(folder->Count(), 0);
    QVERIFY(TPluginManager::Instance().LoadedPlugins().isEmpty());
}

// Menus and dialogs need a QApplication, which this macro creates.
QTEST_MAIN(TestPluginHost)
#include "tst_PluginHost.moc"
