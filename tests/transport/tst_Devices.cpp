/*
 * Checks the device list and the caption made from it: how the fields of a search reply become a
 * device, how a device is found again by rank, peer or MAC, and how the selection is summed up in
 * words. Each test builds its own TDevices, so no devices pass from one to the next. The resource
 * string lookup is the one state they share, and cleanup resets it after each run.
 */
#include "uDevice.h"
#include "uPublic.h"

#include <QTest>

namespace {

// Only the peer varies between callers; the local address, the local port and the index 1 are the
// same for all of them.
TrSocketBinding Binding(const QString& AsPeerIP, quint16 APeerPort)
{
    return TrSocketBinding{"192.168.1.2", 48899, AsPeerIP, APeerPort, 1};
}

} // namespace

class TestDevices : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void newDeviceStartsUnselectedWithNothingQueued();
    void addExTakesASearchReplysFields_data();
    void addExTakesASearchReplysFields();
    void addExKeepsDuplicatesAndTheBindingThatHeardThem();
    void getSelectedItemCountsRanksAmongSelectedOnly_data();
    void getSelectedItemCountsRanksAmongSelectedOnly();
    void getDevByPeerNeedsAddressAndPort_data();
    void getDevByPeerNeedsAddressAndPort();
    void getDevByMacIsCaseSensitive();
    void rowNameIsFixed();
    void rowCaptionSummarisesTheSelection_data();
    void rowCaptionSummarisesTheSelection();
    void rowCaptionUsesTheCurrentLanguage();
    void devicesOutsideTheListAreAnError();
};

void TestDevices::cleanup()
{
    // The lookup is global: one left installed would change the captions in later tests. Resetting
    // it here also covers a test that stops early at a failed compare.
    SetResStringLookup(nullptr);
}

// A device made by Add has no search reply behind it, so its texts are empty and its port and
// index are 0. The notify ids start at -1 instead, and PingReply starts as true.
void TestDevices::newDeviceStartsUnselectedWithNothingQueued()
{
    TDevices devs;
    TDevice* dev = devs.Add();

    QVERIFY(!dev->DbChecked());
    QCOMPARE(dev->Orders().Count(), 0);
    QVERIFY(dev->Queue().empty());
    QCOMPARE(dev->NotifyId(), -1);
    QCOMPARE(dev->NotifyLogId(), -1);
    QVERIFY(dev->PingReply());
    QCOMPARE(dev->DsMac(), QString());
    QCOMPARE(dev->BindPeerIP(), QString());
    QCOMPARE(dev->BindPeerPort(), quint16(0));
    QCOMPARE(dev->BindIndex(), 0);
}

// The two expected columns tell where the MAC and the name must end up. In rows with added false
// they are not compared, because the test returns before that.
void TestDevices::addExTakesASearchReplysFields_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("added");
    QTest::addColumn<QString>("expectedMac");
    QTest::addColumn<QString>("expectedName");

    QTest::newRow("fields in order") << "192.168.1.20"
                                     << "A1B2C3D4E5F6"
                                     << "Dev" << true << "A1B2C3D4E5F6"
                                     << "Dev";
    // Dev is not 12 hex digits but the name is, so the two trade places. The MAC keeps its lower
    // case letters.
    QTest::newRow("name and MAC swapped") << "192.168.1.20"
                                          << "Dev"
                                          << "a1b2c3d4e5f6" << true << "a1b2c3d4e5f6"
                                          << "Dev";
    // The first text is already a valid MAC, so there is no reason to swap, even though the second
    // would pass as one too.
    QTest::newRow("both look like MACs: order kept") << "192.168.1.20"
                                                     << "A1B2C3D4E5F6"
                                                     << "0A1B2C3D4E5F" << true << "A1B2C3D4E5F6"
                                                     << "0A1B2C3D4E5F";
    // The dashes keep the first text from being a plain 12-digit MAC and Dev is none either, so
    // neither order yields a device.
    QTest::newRow("MAC with dashes, name no MAC") << "192.168.1.20"
                                                  << "A1-B2-C3-D4-E5-F6"
                                                  << "Dev" << false << ""
                                                  << "";
    // 256 is one above the largest value an IPv4 part can have; the reply is refused although its
    // MAC and name are good.
    QTest::newRow("IP part above 255") << "192.168.1.256"
                                       << "A1B2C3D4E5F6"
                                       << "Dev" << false << ""
                                       << "";
    // Swapping would give a good MAC, but the address has only three parts, and that alone rules
    // the device out.
    QTest::newRow("swapped but IP bad") << "192.168.1"
                                        << "Dev"
                                        << "A1B2C3D4E5F6" << false << ""
                                        << "";
}

void TestDevices::addExTakesASearchReplysFields()
{
    QFETCH(QString, ip);
    QFETCH(QString, mac);
    QFETCH(QString, name);
    QFETCH(bool, added);
    QFETCH(QString, expectedMac);
    QFETCH(QString, expectedName);

    TDevices devs;
    // The binding holds a good peer address in every row, so a refusal can only come from the
    // fields of the reply itself.
    TDevice* dev = devs.AddEx(ip, mac, name, "V1", Binding("192.168.1.20", 48899));

    // A refused reply has to leave the list empty as well as return null; both are checked before
    // the early return.
    QCOMPARE(devs.Count(), added ? 1 : 0);
    QCOMPARE(dev != nullptr, added);
    if (!dev)
        return;
    QCOMPARE(devs.GetItem(0), dev);
    QCOMPARE(dev->DsIp(), ip);
    QCOMPARE(dev->DsMac(), expectedMac);
    QCOMPARE(dev->DsName(), expectedName);
    QCOMPARE(dev->DsVer(), QString("V1"));
}

// AddEx does not look for an existing entry: the same reply heard twice gives two devices, each
// with the binding passed for it.
void TestDevices::addExKeepsDuplicatesAndTheBindingThatHeardThem()
{
    TDevices devs;
    TDevice* first = devs.AddEx("192.168.1.20", "A1B2C3D4E5F6", "Dev", "V1", Binding("192.168.1.20", 48899));
    // All five values differ from those of the first binding, so a field taken from the wrong
    // place or the wrong device would show.
    TDevice* second = devs.AddEx("192.168.1.20", "A1B2C3D4E5F6", "Dev", "V1",
                                 TrSocketBinding{"10.0.0.1", 5000, "10.0.0.9", 6000, 3});

    QCOMPARE(devs.Count(), 2);
    QVERIFY(first != second);
    QCOMPARE(second->BindIP(), QString("10.0.0.1"));
    QCOMPARE(second->BindPort(), quint16(5000));
    QCOMPARE(second->BindPeerIP(), QString("10.0.0.9"));
    QCOMPARE(second->BindPeerPort(), quint16(6000));
    QCOMPARE(second->BindIndex(), 3);
    QCOMPARE(first->BindPeerIP(), QString("192.168.1.20"));
}

// Of the four devices those at index 1 and 3 are selected, so rank 0 gives index 1, rank 1 gives
// index 3 and rank 2 finds nothing. An expectedIndex of -1 means a null result.
void TestDevices::getSelectedItemCountsRanksAmongSelectedOnly_data()
{
    QTest::addColumn<int>("rank");
    QTest::addColumn<int>("expectedIndex");

    QTest::newRow("rank 0 is the second device") << 0 << 1;
    QTest::newRow("rank 1 is the fourth device") << 1 << 3;
    QTest::newRow("rank beyond the selection") << 2 << -1;
    QTest::newRow("negative rank") << -1 << -1;
}

void TestDevices::getSelectedItemCountsRanksAmongSelectedOnly()
{
    QFETCH(int, rank);
    QFETCH(int, expectedIndex);

    TDevices devs;
    for (bool selected : {false, true, false, true})
        devs.Add()->SetDbChecked(selected);

    QCOMPARE(devs.SelectedCount(), 2);
    // GetItem is not called for -1, since an index outside the list is an error there and not a
    // null result.
    QCOMPARE(devs.GetSelectedItem(rank), expectedIndex < 0 ? nullptr : devs.GetItem(expectedIndex));
}

void TestDevices::getDevByPeerNeedsAddressAndPort_data()
{
    QTest::addColumn<QString>("peerIP");
    QTest::addColumn<int>("peerPort");
    QTest::addColumn<int>("expectedIndex");

    QTest::newRow("address and port match the first of two") << "192.168.1.20" << 48899 << 0;
    QTest::newRow("same address, other source port") << "192.168.1.20" << 50000 << -1;
    QTest::newRow("same port, other address") << "192.168.1.21" << 48899 << -1;
    QTest::newRow("address compared as text") << "192.168.001.020" << 48899 << -1;
}

void TestDevices::getDevByPeerNeedsAddressAndPort()
{
    QFETCH(QString, peerIP);
    QFETCH(int, peerPort);
    QFETCH(int, expectedIndex);

    TDevices devs;
    // Both devices share one peer and differ only in the last digit of the MAC, so the lookup by
    // peer has to settle for the one added first.
    devs.AddEx("192.168.1.20", "A1B2C3D4E5F6", "Dev", "V1", Binding("192.168.1.20", 48899));
    devs.AddEx("192.168.1.20", "A1B2C3D4E5F7", "Dev", "V1", Binding("192.168.1.20", 48899));

    QCOMPARE(devs.GetDevByPeer(Binding(peerIP, quint16(peerPort))),
             expectedIndex < 0 ? nullptr : devs.GetItem(expectedIndex));
}

void TestDevices::getDevByMacIsCaseSensitive()
{
    TDevices devs;
    // AddEx stores the MAC in the case it was received in, so a lookup has to use the same case.
    TDevice* lower = devs.AddEx("192.168.1.20", "a1b2c3d4e5f6", "Dev", "V1", Binding("192.168.1.20", 48899));

    QCOMPARE(devs.GetDevByMac("a1b2c3d4e5f6"), lower);
    QCOMPARE(devs.GetDevByMac("A1B2C3D4E5F6"), nullptr);
}

void TestDevices::rowNameIsFixed()
{
    TDevices devs;
    QCOMPARE(TDevices::GetDevsRowName(devs), QString("cxGrid_Devs_SelectedCount"));
}

// Each flag selects or leaves out the device at the same position; their MACs end in 5F, 60, 61
// and 62. A range, when there is one, is set off by two spaces after the count, while without it a
// single space stands before the comma.
void TestDevices::rowCaptionSummarisesTheSelection_data()
{
    QTest::addColumn<QList<bool>>("selection");
    QTest::addColumn<QString>("expected");

    QTest::newRow("none selected: no range, one space")
        << QList<bool>{false, false}
        << "Devices Selected number : 0 ,Operation effect all selected devices.please reboot after operate";
    QTest::newRow("one selected: its MAC") << QList<bool>{false, true}
                                           << "Devices Selected number : 1  [ 0A1B2C3D4E60 ],Operation "
                                              "effect all selected devices.please reboot "
                                              "after operate";
    QTest::newRow("two selected: first .. last")
        << QList<bool>{true, true}
        << "Devices Selected number : 2  [ 0A1B2C3D4E5F .. 0A1B2C3D4E60 ],Operation effect all selected "
           "devices.please reboot after operate";
    // Devices 0, 1 and 3 are selected, so the range runs from the MAC ending in 5F to the one
    // ending in 62. The one ending in 60 is counted but not named.
    QTest::newRow("three selected: middle one left out")
        << QList<bool>{true, true, false, true}
        << "Devices Selected number : 3  [ 0A1B2C3D4E5F .. 0A1B2C3D4E62 ],Operation effect all selected "
           "devices.please reboot after operate";
    QTest::newRow("empty list")
        << QList<bool>{}
        << "Devices Selected number : 0 ,Operation effect all selected devices.please reboot after operate";
}

void TestDevices::rowCaptionSummarisesTheSelection()
{
    QFETCH(QList<bool>, selection);
    QFETCH(QString, expected);

    const QStringList macs{"0A1B2C3D4E5F", "0A1B2C3D4E60", "0A1B2C3D4E61", "0A1B2C3D4E62"};
    TDevices devs;
    // The index also picks the MAC, so a selection may have at most as many entries as macs, which
    // is four.
    for (qsizetype i = 0; i < selection.size(); ++i) {
        TDevice* dev = devs.AddEx("192.168.0.7", macs[i], "LoRa", "V1", Binding("192.168.0.7", 48899));
        dev->SetDbChecked(selection[i]);
    }
    QCOMPARE(TDevices::GetDevsRowCaption(devs), expected);
}

void TestDevices::rowCaptionUsesTheCurrentLanguage()
{
    // Both texts carry a placeholder of their own. Were the caption put together with chained
    // QString::arg calls, a later argument would replace the %1 or %2 that an earlier one brought
    // in.
    SetResStringLookup([](const TResString& res) {
        return QString(res.name) == "resDevsSelectedNum" ? QString("%1 selected") : QString("%2 effect");
    });
    TDevices devs;
    devs.AddEx("192.168.0.7", "0A1B2C3D4E5F", "LoRa", "V1", Binding("192.168.0.7", 48899))
        ->SetDbChecked(true);

    // Translated texts are inserted as they are, even when they look like placeholders.
    QCOMPARE(TDevices::GetDevsRowCaption(devs), QString("%1 selected : 1  [ 0A1B2C3D4E5F ],%2 effect"));
}

void TestDevices::devicesOutsideTheListAreAnError()
{
    TDevices devs;
    // Index 0 already lies outside an empty list. This access throws, whereas the lookups by rank,
    // peer and MAC report a miss with nullptr.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, devs.GetItem(0));
}

QTEST_APPLESS_MAIN(TestDevices)
#include "tst_Devices.moc"
