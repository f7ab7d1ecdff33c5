// The window in network mode against simulated modules in a test network: the search fills the
// device list, selection and find work on it, and free text reaches every selected module.
#include "ModuleSimulator.h"
#include "TestLan.h"
#include "WindowProbe.h"
#include "uDevice.h"
#include "uLogBox.h"
#include "uMain.h"
#include "uPropertyStore.h"
#include "uSettings.h"
#include "uSoftCfg.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

class TestWindowNetwork : public QObject
{
    Q_OBJECT

    QString folder;
    std::unique_ptr<TestLan> lan;
    ModuleSimulator simulator;
    std::unique_ptr<TPropertyStore> store;
    std::unique_ptr<TfrmMain> window;

    template <typename T> T* child(const char* name) const { return FindControl<T>(window.get(), name); }
    QString log() const { return MainLogText(window.get()); }
    QTreeWidget* list() const { return child<QTreeWidget>("cxListViewDevs"); }

private slots:
    void initTestCase()
    {
        const QString why = TestLan::Unavailable();
        if (!why.isEmpty())
            QSKIP(qPrintable("needs a test network: " + why));
        folder = QDir::currentPath();
        lan = std::make_unique<TestLan>(
            QList<TestLan::Link>{{"198.18.1.1/24", {"198.18.1.10/24", "198.18.1.11/24", "198.18.1.12/24"}}});
        QVERIFY2(lan->Error().isEmpty(), qPrintable(lan->Error()));
        QVERIFY(lan->EnterModules());
        QVERIFY(simulator.StartNetwork(folder,
                                       {"--udp-addr", "198.18.1.10", "--udp-addr", "198.18.1.11",
                                        "--udp-addr", "198.18.1.12", "--search-word", "find-modules"},
                                       3));
        QVERIFY(lan->EnterTool());

        CreateSettings(folder + "/Cfg.ini");
        IniSearch->SearchWord = "find-modules";
        store = std::make_unique<TPropertyStore>(folder + "/SoftCfg.ini", SoftCfgControls());
        window = std::make_unique<TfrmMain>(*store);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // Each test starts from a fresh network mode whose search has listed the three modules.
    void init()
    {
        QVERIFY(window);
        child<QAction>("ActionUseUdp")->trigger();
        QCOMPARE(list()->topLevelItemCount(), 0);
        child<QAction>("ActionSearch")->trigger();
        QTRY_COMPARE(list()->topLevelItemCount(), 3);
    }
    void cleanupTestCase()
    {
        window.reset();
        simulator.Stop();
        if (IniOpt)
            FreeSettings();
        if (lan)
            lan->EnterHost();
        lan.reset();
    }

    void searchListsEveryModule()
    {
        QVERIFY(child<QWidget>("cxGroupBoxDevs")->isVisible());
        QStringList ips;
        for (int i = 0; i < 3; ++i)
            ips << list()->topLevelItem(i)->text(1);
        ips.sort();
        QCOMPARE(ips, QStringList({"198.18.1.10", "198.18.1.11", "198.18.1.12"}));
        QVERIFY(log().contains("198.18.1.1:48899 -> 255.255.255.255:48899"));
    }

    void selectionShowsTheModuleToolBar()
    {
        child<QPushButton>("cxButton8")->click();
        QVERIFY(child<QToolBar>("RzToolbarPfm")->isVisible());
        child<QPushButton>("cxButton4")->click();
        QVERIFY(!child<QToolBar>("RzToolbarPfm")->isVisible());
    }

    // Back in serial mode after a device was ticked and unticked, the module bar is there again.
    void moduleBarComesBackInSerialMode()
    {
        QTest::mouseClick(child<QPushButton>("cxButton8"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>("cxButton4"), Qt::LeftButton);
        QVERIFY(!child<QToolBar>("RzToolbarPfm")->isVisible());
        child<QAction>("ActionUseUart")->trigger();
        QVERIFY(child<QToolBar>("RzToolbarPfm")->isVisible());
        QVERIFY(!child<QWidget>("cxGroupBoxDevs")->isVisible());
    }

    // The list opens wide enough for every column's caption and the modules' addresses.
    void deviceListShowsItsColumnsWithoutDragging()
    {
        auto* box = child<QWidget>("cxGroupBoxDevs");
        QVERIFY2(box->width() >= box->sizeHint().width(),
                 qPrintable(QString("%1 < %2").arg(box->width()).arg(box->sizeHint().width())));
        const QFontMetrics metrics = list()->fontMetrics();
        for (int column = 1; column <= 4; ++column) {
            int widest = metrics.horizontalAdvance(list()->headerItem()->text(column));
            for (int row = 0; row < list()->topLevelItemCount(); ++row)
                widest = std::max(widest, metrics.horizontalAdvance(list()->topLevelItem(row)->text(column)));
            QVERIFY2(list()->columnWidth(column) >= widest, qPrintable(QString::number(column)));
        }
        QVERIFY(list()->viewport()->width() >= list()->header()->length() - list()->columnWidth(5));
    }

    void findSelectsByMacPart()
    {
        const QString mac = list()->topLevelItem(1)->text(3);
        auto* find = child<QLineEdit>("cxTextEditPos");
        find->setFocus();
        find->selectAll();
        QTest::keyClicks(find, mac.right(4).toLower());
        QCOMPARE(list()->currentItem(), list()->topLevelItem(1));
    }

    void freeTextReachesEverySelectedModule()
    {
        child<QPushButton>("cxButton8")->click();
        auto* send = child<QPlainTextEdit>("cxRichEditSend");
        send->setFocus();
        send->setPlainText("at+ver");
        QTest::keyClick(send, Qt::Key_Return, Qt::ControlModifier);
        for (const char* ip : {"198.18.1.10", "198.18.1.11", "198.18.1.12"}) {
            QTRY_VERIFY_WITH_TIMEOUT(log().contains(QString("198.18.1.1:48899 <- %1:48899").arg(ip)), 3000);
            QVERIFY(log().contains(QString("198.18.1.1:48899 -> %1:48899").arg(ip)));
        }
        QVERIFY(log().contains("at+ver"));
        QCOMPARE(send->toPlainText(), QString("at+ver")); // the box keeps its text
    }

    void deviceMenuOpensTheUpgradeDialogForItsDevice()
    {
        QTreeWidgetItem* row = list()->topLevelItem(2);
        const QPoint inRow = list()->visualItemRect(row).center();
        emit list()->customContextMenuRequested(inRow);
        auto* menu = child<QMenu>("dxBarPopupMenuLv");
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->title(), row->text(3));
        menu->close();
        menu->findChild<QAction*>("dxBarLargeButtonLvRenova")->trigger();
        QWidget* dialog = window->findChild<QWidget*>("FrmDevRenova");
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<QLineEdit*>("cxTextEditDevMac")->text(), row->text(3));
        QCOMPARE(dialog->findChild<QLineEdit*>("cxTextEditDevIp")->text(), row->text(1));
        dialog->close();
    }
};

// The window meets a screen of a technician's laptop (1366 x 768), where it may grow to show the
// device list beside the panel.
int main(int argc, char** argv)
{
    const QByteArray screens =
        R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768,
                                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    const QString config = QDir::current().filePath("laptop-screen.json");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) || file.write(screens) != screens.size())
        return 1;
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    QApplication app(argc, argv);
    TestWindowNetwork test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_window_network.moc"
