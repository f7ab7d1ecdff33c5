/*
 * Checks the plug-in kit piece by piece: parameter lists, the notify manager, the tree of named
 * services and the service that owns a window. The notify tests each build their own manager, so
 * ids and subscriptions do not carry over, while the tree test works on the process-wide manager.
 * Sends are observed through a recording subscriber that can also stop the chain or call back into
 * the manager. The window tests need a running GUI application, and the modal ones rely on timers
 * that fire while the show call is still blocking.
 */
#include "uPluginManager.h"
#include "uQFormService.h"
#include "uQNotify.h"
#include "uQParams.h"

#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

// Records what it hears; may stop the chain or act on the manager while being called.
class RecordingNotify : public IQNotify
{
public:
    // Runs last in Notify, after the entry is stored and AFireNext is set, so a callback that
    // unsubscribes this object cannot lose either. Left empty, it is skipped.
    std::function<void()> OnHeard;
    bool bFireNext = true;
    QStringList Heard;

    void Notify(int AId, const TQParams& AParams, bool& AFireNext) override
    {
        // The id goes in front so that a delivery under the wrong id shows up in the comparison:
        // id 3 with first value "x" is stored as "3:x", and a send without parameters as "3:".
        Heard.append(QStringLiteral("%1:%2").arg(AId).arg(AParams.StringAt(0)));
        AFireNext = bFireNext;
        if (OnHeard)
            OnHeard();
    }
};

} // namespace

class TestPluginKit : public QObject
{
    Q_OBJECT
private slots:
    void paramsKeepOrderNamesAndKinds();
    void notifyIdsAreStablePerName();
    void sendReachesEachSubscriberOnce();
    void sendHonoursFireNextAndUnsubscribeDuringSend();
    void subscriberThatIsGoneIsSkipped();
    void serviceTreeByPath();
    void formServiceKeepsOneWindow();
    void modalShowReturnsWhenWindowHides();
    void formServiceWithoutWindow();
};

void TestPluginKit::paramsKeepOrderNamesAndKinds()
{
    TQParams params;
    params.Add(QStringLiteral("@"), ptUtf8String, QStringLiteral("SetMessage"));
    params.Add(QStringLiteral("MAC"), ptUtf8String, QStringLiteral("0A1B2C3D4E5F"));
    QCOMPARE(params.Count(), 2);
    // Items are numbered from 0 in the order they were added, so index 1 is the second Add.
    QCOMPARE(params.Item(1)->Name(), QStringLiteral("MAC"));
    QCOMPARE(params.ByName(QStringLiteral("@"))->AsString(), QStringLiteral("SetMessage"));
    // Lookup by name is case-sensitive and yields null for an unknown name. An index outside 0 to
    // Count()-1 yields null as well, while StringAt gives an empty string there, so callers may
    // read a value without checking the count.
    QVERIFY(!params.ByName(QStringLiteral("mac")));
    QVERIFY(!params.Item(2));
    QVERIFY(!params.Item(-1));
    QCOMPARE(params.StringAt(5), QString());

    // Values given without names get an empty name and the type ptUnicodeString, unlike Add, where
    // the caller picks both.
    const TQParams values = TQParams::FromValues({QStringLiteral("+OK"), QString::fromUtf8("升级")});
    QCOMPARE(values.Count(), 2);
    QCOMPARE(values.Item(0)->Name(), QString());
    QCOMPARE(values.Item(0)->ParamType(), ptUnicodeString);
    QCOMPARE(values.StringAt(1), QString::fromUtf8("升级"));
}

void TestPluginKit::notifyIdsAreStablePerName()
{
    TQNotifyManager manager;
    const int first = manager.IdByName(QStringLiteral("Dll2Dev/0A1B2C3D4E5F"));
    const int second = manager.IdByName(QStringLiteral("0A1B2C3D4E5F/Dev2Dll"));
    QVERIFY(first != second);
    // Asking again for a known name must return the id handed out before; otherwise a sender and a
    // subscriber that each look up the name would miss each other.
    QCOMPARE(manager.IdByName(QStringLiteral("Dll2Dev/0A1B2C3D4E5F")), first);
    QCOMPARE(manager.NameOfId(second), QStringLiteral("0A1B2C3D4E5F/Dev2Dll"));
    // Ids that were not handed out, negative ones included, map to an empty name.
    QCOMPARE(manager.NameOfId(9999), QString());
    QCOMPARE(manager.NameOfId(-1), QString());
}

void TestPluginKit::sendReachesEachSubscriberOnce()
{
    TQNotifyManager manager;
    const int id = manager.IdByName(QStringLiteral("a"));
    const int other = manager.IdByName(QStringLiteral("b"));
    auto listener = std::make_shared<RecordingNotify>();
    manager.Subscribe(id, listener);
    // A repeated subscription for the same id and listener must not count twice: the send of "x"
    // below leaves a single entry. The send of "y" goes to the other id and leaves none.
    manager.Subscribe(id, listener);
    manager.Send(id, TQParams::FromValues({QStringLiteral("x")}));
    manager.Send(other, TQParams::FromValues({QStringLiteral("y")}));
    QCOMPARE(listener->Heard, QStringList{QStringLiteral("%1:x").arg(id)});

    manager.Unsubscribe(id, listener);
    QVERIFY(!manager.IsSubscribed(id, listener));
    manager.Send(id, TQParams::FromValues({QStringLiteral("z")}));
    QCOMPARE(listener->Heard.size(), 1);
}

void TestPluginKit::sendHonoursFireNextAndUnsubscribeDuringSend()
{
    TQNotifyManager manager;
    const int id = manager.IdByName(QStringLiteral("a"));
    auto first = std::make_shared<RecordingNotify>();
    auto second = std::make_shared<RecordingNotify>();
    manager.Subscribe(id, first);
    manager.Subscribe(id, second);

    // Subscribers are called in the order they subscribed, so a refusal by the first keeps the
    // second from hearing this send: the counts are 1 and 0.
    first->bFireNext = false;
    manager.Send(id, TQParams());
    QCOMPARE(first->Heard.size(), 1);
    QCOMPARE(second->Heard.size(), 0);

    // A subscriber that leaves while being called must not disturb the send under way.
    first->bFireNext = true;
    // The listener removes itself in the middle of the next send. That send still goes on to the
    // second subscriber, giving 2 and 1; the one after it finds only the second, giving 2 and 2.
    first->OnHeard = [&] { manager.Unsubscribe(id, first); };
    manager.Send(id, TQParams());
    manager.Send(id, TQParams());
    QCOMPARE(first->Heard.size(), 2);
    QCOMPARE(second->Heard.size(), 2);
}

void TestPluginKit::subscriberThatIsGoneIsSkipped()
{
    TQNotifyManager manager;
    const int id = manager.IdByName(QStringLiteral("a"));
    auto gone = std::make_shared<RecordingNotify>();
    auto stays = std::make_shared<RecordingNotify>();
    manager.Subscribe(id, gone);
    manager.Subscribe(id, stays);
    // Drops the test's reference without unsubscribing. The manager has to pass over the dead
    // entry and still reach the subscriber behind it.
    gone.reset();
    manager.Send(id, TQParams());
    QCOMPARE(stays->Heard.size(), 1);
}

void TestPluginKit::serviceTreeByPath()
{
    // This manager is shared by the whole process, so the test keeps to a KitTest branch of its
    // own. What it leaves there, such as "Two", stays after the test.
    TPluginManager& manager = TPluginManager::Instance();
    auto folder = manager.ForcePath(QStringLiteral("/Services/KitTest/Forms"));
    QVERIFY(folder);
    // Leading and trailing slashes make no difference, and forcing an existing path returns the
    // same folder object instead of a new one.
    QCOMPARE(manager.ForcePath(QStringLiteral("Services/KitTest/Forms/")), folder);
    QVERIFY(folder->Add(std::make_shared<TQService>(QStringLiteral("One"))));
    QVERIFY(folder->Add(std::make_shared<TQService>(QStringLiteral("Two"))));
    // Add refuses a name already in the folder, a name containing the path separator, which Find
    // could not address, and an empty name. The count of 2 shows that refused services leave no
    // trace.
    QVERIFY(!folder->Add(std::make_shared<TQService>(QStringLiteral("One"))));
    QVERIFY(!folder->Add(std::make_shared<TQService>(QStringLiteral("a/b"))));
    QVERIFY(!folder->Add(std::make_shared<TQService>(QString())));
    QCOMPARE(folder->Count(), 2);
    QCOMPARE(folder->Item(1)->Name(), QStringLiteral("Two"));
    QVERIFY(!folder->Item(2));

    QCOMPARE(manager.Find(QStringLiteral("/Services/KitTest/Forms/Two")), folder->Item(1));
    // Path parts must match in full: "Form" does not find "Forms". Going below a service that is
    // no folder gives null.
    QVERIFY(!manager.Find(QStringLiteral("/Services/KitTest/Form/Two")));
    QVERIFY(!manager.Find(QStringLiteral("/Services/KitTest/Forms/Two/Deeper")));
    // A service that is no folder cannot become one.
    QVERIFY(!manager.ForcePath(QStringLiteral("/Services/KitTest/Forms/One/Sub")));

    // Removal closes the gap, so "Two" moves from index 1 to 0. Removing a name that is already
    // gone reports false.
    QVERIFY(folder->Remove(QStringLiteral("One")));
    QVERIFY(!folder->Remove(QStringLiteral("One")));
    QCOMPARE(folder->Item(0)->Name(), QStringLiteral("Two"));
}

void TestPluginKit::formServiceKeepsOneWindow()
{
    int made = 0;
    // A QPointer turns null when its widget is destroyed, which lets the check after the inner
    // block see that the service deleted its window.
    QPointer<QWidget> window;
    {
        TQFormService service(QStringLiteral("Form"), [&] {
            ++made;
            return new QWidget;
        });
        // The window is made on demand: Form() only reports it and stays null until EnsureForm()
        // has run the factory.
        QVERIFY(!service.Form());
        QVERIFY(service.EnsureForm());
        window = service.Form();
        service.Show();
        QVERIFY(window->isVisible());
        // Closing merely hides the window, so the next Show has to bring back the same one, and
        // the factory counter stays at 1.
        window->close();
        service.Show();
        QCOMPARE(service.Form(), window.data());
        QCOMPARE(made, 1);
    }
    QVERIFY(!window);
}

void TestPluginKit::modalShowReturnsWhenWindowHides()
{
    TQFormService plain(QStringLiteral("Plain"), [] { return new QWidget; });
    bool wasModal = false;
    // ShowModal blocks, so the checks and the closing must come from a timer that fires inside its
    // event loop. The result goes into a flag because a failing QVERIFY in the lambda would leave
    // only the lambda.
    QTimer::singleShot(50, [&] {
        wasModal = plain.Form()->isVisible() && plain.Form()->isModal();
        plain.Form()->close();
    });
    plain.ShowModal();
    QVERIFY(wasModal);
    QVERIFY(!plain.Form()->isVisible());
    // Modality lasts for the one call; a later plain Show must not block the other windows.
    QVERIFY(!plain.Form()->isModal());

    TQFormService dialog(QStringLiteral("Dialog"), [] { return new QDialog; });
    // For a QDialog the value given to done() comes back as the result of ShowModal.
    QTimer::singleShot(50, [&] { static_cast<QDialog*>(dialog.Form())->done(7); });
    QCOMPARE(dialog.ShowModal(), 7);
}

void TestPluginKit::formServiceWithoutWindow()
{
    // A factory may return null. EnsureForm then reports false, ShowModal returns 0 without
    // waiting, and Show does nothing.
    TQFormService service(QStringLiteral("None"), [] { return nullptr; });
    QVERIFY(!service.EnsureForm());
    QCOMPARE(service.ShowModal(), 0);
    service.Show();
    QVERIFY(!service.Form());
}

QTEST_MAIN(TestPluginKit)
#include "tst_PluginKit.moc"
