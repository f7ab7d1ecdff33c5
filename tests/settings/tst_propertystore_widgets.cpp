/*
 * Checks that a property store carries control values from one window to another through its file,
 * and which stored values a combo box accepts. One test saves a changed window and restores into a
 * fresh one; the other writes the file by hand, one key per data row, and only restores. Both
 * start the restore from the values TWindow sets in its constructor, so a control the store leaves
 * alone still shows those. init() deletes the file first, so that no test reads what an earlier
 * one stored.
 */
#include "uSoftCfg.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

// The stored controls as the main window builds them, under their stored names.
struct TWindow
{
    TWindow()
    {
        baud->addItems({"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"});
        // Counting from 0, index 6 is 57600, the value the data rows expect when no stored baud is
        // taken.
        baud->setCurrentIndex(6);
        parity->addItems({"NONE", "EVEN", "ODD"});
        parity->setCurrentIndex(1);
        port->setEditable(true);
        port->setEditText("COM1");
        slot->setPlaceholderText("[ 500-30000 ]");
        trans->setChecked(true);
        for (auto [widget, name] :
             std::initializer_list<std::pair<QWidget*, const char*>>{{baud, "cbbBaud"},
                                                                     {parity, "dxBarComboParity"},
                                                                     {port, "dxBarComboCommName"},
                                                                     {slot, "cxtxtdtSLOT"},
                                                                     {fp, "rbFP"},
                                                                     {trans, "rbTRANS"}}) {
            widget->setObjectName(name);
            // The layout sits on root, so adding a widget makes it a child of root; root then
            // deletes it, and a search by object name from root can find it.
            layout->addWidget(widget);
        }
    }

    QWidget root;
    QVBoxLayout* layout = new QVBoxLayout(&root);
    QComboBox* baud = new QComboBox;
    QComboBox* parity = new QComboBox;
    QComboBox* port = new QComboBox;
    QLineEdit* slot = new QLineEdit;
    QRadioButton* fp = new QRadioButton("FP");
    QRadioButton* trans = new QRadioButton("TRANS");
};

} // namespace

class TestPropertyStoreWidgets : public QObject
{
    Q_OBJECT

private slots:
    void init() { QFile::remove(SoftCfgFileName); }
    void widgetValuesComeBackOnRestore();
    void storedTextsFollowTheComboKind_data();
    void storedTextsFollowTheComboKind();

private:
    const TPropertyStore FStore{SoftCfgFileName, SoftCfgControls()};
};

void TestPropertyStoreWidgets::widgetValuesComeBackOnRestore()
{
    {
        TWindow window;
        // Each value differs from the designed one, such as index 3 (9600) against 6 (57600), so a
        // match after the restore cannot come from the constructor.
        window.baud->setCurrentIndex(3);
        window.parity->setCurrentIndex(2);
        window.port->setEditText("/dev/ttyUSB7");
        window.slot->setText("1500");
        window.slot->setEnabled(false);
        window.slot->setPlaceholderText("[ 600-30000 ]");
        // Radio buttons under one parent exclude each other, so this also unchecks trans.
        window.fp->setChecked(true);
        QVERIFY(FStore.Save(&window.root));
    }

    TWindow window;
    FStore.Restore(&window.root);
    QCOMPARE(window.baud->currentText(), QStringLiteral("9600"));
    QCOMPARE(window.parity->currentText(), QStringLiteral("ODD"));
    QCOMPARE(window.port->currentText(), QStringLiteral("/dev/ttyUSB7"));
    QCOMPARE(window.slot->text(), QStringLiteral("1500"));
    QCOMPARE(window.slot->isEnabled(), false);
    QCOMPARE(window.slot->placeholderText(), QStringLiteral("[ 600-30000 ]"));
    QCOMPARE(window.fp->isChecked(), true);
    QCOMPARE(window.trans->isChecked(), false);
}

void TestPropertyStoreWidgets::storedTextsFollowTheComboKind_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("parity");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("baud");

    QTest::newRow("listed text is selected") << QByteArray("[dxBarComboParity]\nText=NONE") << "NONE"
                                             << "COM1"
                                             << "57600";
    // MARK is not among NONE, EVEN and ODD, and this combo is not editable, so EVEN stays.
    QTest::newRow("unlisted text leaves a fixed list as designed")
        << QByteArray("[dxBarComboParity]\nText=MARK") << "EVEN"
        << "COM1"
        << "57600";
    QTest::newRow("an editable combo takes any text")
        << QByteArray("[dxBarComboCommName]\nText=/dev/pts/3") << "EVEN"
        << "/dev/pts/3"
        << "57600";
    // Eight rates give indexes 0 to 7, so 8 is the first one past the end.
    QTest::newRow("index past the list is ignored") << QByteArray("[cbbBaud]\nItemIndex=8") << "EVEN"
                                                    << "COM1"
                                                    << "57600";
}

void TestPropertyStoreWidgets::storedTextsFollowTheComboKind()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, parity);
    QFETCH(QString, port);
    QFETCH(QString, baud);

    QFile file(SoftCfgFileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(stored + "\n");
    // Closing flushes the text before the store reads the file.
    file.close();

    TWindow window;
    FStore.Restore(&window.root);
    QCOMPARE(window.parity->currentText(), parity);
    QCOMPARE(window.port->currentText(), port);
    QCOMPARE(window.baud->currentText(), baud);
}

QTEST_MAIN(TestPropertyStoreWidgets)
#include "tst_propertystore_widgets.moc"
