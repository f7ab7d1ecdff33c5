/*
 * Saves the properties of named child objects to an ini file with TPropertyStore and restores them
 * into a second set of objects. A table lists, per object name, which stored names belong to it,
 * and the store maps these to Qt properties, for instance ItemIndex to currentIndex. Small QObject
 * classes replace real widgets, so no GUI is needed. The tests share one file in the working
 * directory, which init deletes before each of them, so they must not run in parallel in the same
 * folder.
 */
#include "uIniFile.h"
#include "uPropertyStore.h"

#include <QFile>
#include <QTest>

namespace {

// A relative name, resolved against the current working directory.
const QString StoreFile = QStringLiteral("SoftCfg.ini");

// Stand-ins carrying the meta-properties of a combo box, a line edit and a radio button.
class FakeCombo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int currentIndex MEMBER FiCurrentIndex)
    Q_PROPERTY(int count MEMBER FiCount)
    Q_PROPERTY(QString currentText MEMBER FsCurrentText)

public:
    FakeCombo(const QString& name, QObject* parent, int count = 4)
        : QObject(parent)
        , FiCount(count)
    {
        setObjectName(name);
    }
    int FiCurrentIndex = 0;
    int FiCount;
    QString FsCurrentText;
};

// Its stored names are Text, Enabled and TextHint; the last one stands for placeholderText. Text
// means the text property here but currentText on the combo box, so the mapping depends on the
// object.
class FakeEdit : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text MEMBER FsText)
    Q_PROPERTY(bool enabled MEMBER FbEnabled)
    Q_PROPERTY(QString placeholderText MEMBER FsPlaceholderText)

public:
    FakeEdit(const QString& name, QObject* parent)
        : QObject(parent)
    {
        setObjectName(name);
    }
    QString FsText;
    bool FbEnabled = true;
    QString FsPlaceholderText;
};

class FakeRadio : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool checked MEMBER FbChecked)
    Q_PROPERTY(bool enabled MEMBER FbEnabled)

public:
    FakeRadio(const QString& name, QObject* parent)
        : QObject(parent)
    {
        setObjectName(name);
    }
    bool FbChecked = false;
    bool FbEnabled = true;
};

// The key is the objectName of the control and also the section name in the file. No test creates
// rbGone, which makes it the case of a listed control that does not exist.
const TStoredControls Controls = {
    {"cbbParity", {"ItemIndex"}},
    {"dxBarComboCommName", {"Text"}},
    {"cxtxtdtSLOT", {"Enabled", "Text", "TextHint"}},
    {"rbMaster", {"Checked", "Enabled"}},
    {"rbGone", {"Checked"}},
};

// Must return void, because QVERIFY and QCOMPARE leave the function with a plain return.
void WriteStoreFile(const QByteArray& content)
{
    QFile file(StoreFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

QByteArray ReadStoreFile()
{
    QFile file(StoreFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestPropertyStore : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void savedValuesComeBackOnRestore();
    void absentControlsKeepTheirStoredLines();
    void missingFileLeavesTheDesignedValues();
    void unusableValuesLeaveTheDesignedValue_data();
    void unusableValuesLeaveTheDesignedValue();
    void saveReportsAnUnwritableFile();

private:
    // Uses the two constants above, which are initialised before main creates the test object.
    const TPropertyStore FStore{StoreFile, Controls};
};

void TestPropertyStore::init()
{
    QFile::remove(StoreFile);
}

void TestPropertyStore::savedValuesComeBackOnRestore()
{
    {
        // The window and its children are destroyed at the end of this block, so the values
        // checked later can come only from the file.
        QObject window;
        auto* parity = new FakeCombo("cbbParity", &window);
        // The extra QObject in between makes the combo box a grandchild, so the store has to
        // search the whole tree and not just direct children.
        auto* port = new FakeCombo("dxBarComboCommName", new QObject(&window)); // nested deeper
        auto* slot = new FakeEdit("cxtxtdtSLOT", &window);
        auto* master = new FakeRadio("rbMaster", &window);
        // The saved values differ from the initial values of the fields, so a restore that does
        // nothing would be noticed.
        parity->FiCurrentIndex = 2;
        port->FsCurrentText = "/dev/ttyUSB7";
        slot->FsText = "1500";
        slot->FbEnabled = false;
        slot->FsPlaceholderText = "[ 500-30000 ]";
        master->FbChecked = true;
        master->FbEnabled = false;
        QVERIFY(FStore.Save(&window));
    }

    const TIniFile file(StoreFile);
    // Read through TIniFile to pin down the stored form: booleans as 1 and 0, the index as a plain
    // number.
    QCOMPARE(file.ReadString("cbbParity", "ItemIndex", "-"), QStringLiteral("2"));
    QCOMPARE(file.ReadString("rbMaster", "Checked", "-"), QStringLiteral("1"));
    QCOMPARE(file.ReadString("cxtxtdtSLOT", "Enabled", "-"), QStringLiteral("0"));
    // Saving adds no section for a control that is listed but absent.
    QVERIFY(!file.SectionExists("rbGone"));

    QObject window;
    auto* parity = new FakeCombo("cbbParity", &window);
    auto* port = new FakeCombo("dxBarComboCommName", new QObject(&window));
    auto* slot = new FakeEdit("cxtxtdtSLOT", &window);
    auto* master = new FakeRadio("rbMaster", &window);
    FStore.Restore(&window);
    QCOMPARE(parity->FiCurrentIndex, 2);
    QCOMPARE(port->FsCurrentText, QStringLiteral("/dev/ttyUSB7"));
    QCOMPARE(slot->FsText, QStringLiteral("1500"));
    QCOMPARE(slot->FbEnabled, false);
    QCOMPARE(slot->FsPlaceholderText, QStringLiteral("[ 500-30000 ]"));
    QCOMPARE(master->FbChecked, true);
    QCOMPARE(master->FbEnabled, false);
}

void TestPropertyStore::absentControlsKeepTheirStoredLines()
{
    // Names a control that is not in the window, with a comment and blanks around the equals sign.
    // Saving must leave these lines as they are, or its setting would be lost for a later window
    // that has it.
    WriteStoreFile("[rbGone]\r\n"
                   "; built later\r\n"
                   "Checked = 1\r\n"
                   "[cbbParity]\r\n"
                   "ItemIndex=1\r\n");
    QObject window;
    auto* parity = new FakeCombo("cbbParity", &window);
    FStore.Restore(&window);
    QCOMPARE(parity->FiCurrentIndex, 1);

    parity->FiCurrentIndex = 3;
    QVERIFY(FStore.Save(&window));
    // Only the index changes, from 1 to 3. Nothing is added, as ItemIndex is the only name the
    // table lists for cbbParity and the other controls are absent.
    QCOMPARE(ReadStoreFile(), QByteArray("[rbGone]\r\n"
                                         "; built later\r\n"
                                         "Checked = 1\r\n"
                                         "[cbbParity]\r\n"
                                         "ItemIndex=3\r\n"));
}

void TestPropertyStore::missingFileLeavesTheDesignedValues()
{
    QObject window;
    auto* parity = new FakeCombo("cbbParity", &window);
    auto* master = new FakeRadio("rbMaster", &window);
    // Both values differ from the fields' initial 0 and false, so a restore that writes zeros for
    // missing entries would fail.
    parity->FiCurrentIndex = 1;
    master->FbChecked = true;
    FStore.Restore(&window);
    QCOMPARE(parity->FiCurrentIndex, 1);
    QCOMPARE(master->FbChecked, true);
}

void TestPropertyStore::unusableValuesLeaveTheDesignedValue_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("control");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("expected");

    // The combo box lists four entries and shows the second; the radio button is checked.
    QTest::newRow("index that is no number")
        << QByteArray("[cbbParity]\nItemIndex=abc") << QByteArray("cbbParity") << QByteArray("currentIndex")
        << QVariant(1);
    // The list has 4 entries, so the last valid index is 3 and 4 is just past it.
    QTest::newRow("index past the list") << QByteArray("[cbbParity]\nItemIndex=4") << QByteArray("cbbParity")
                                         << QByteArray("currentIndex") << QVariant(1);
    QTest::newRow("index below no choice")
        << QByteArray("[cbbParity]\nItemIndex=-2") << QByteArray("cbbParity") << QByteArray("currentIndex")
        << QVariant(1);
    QTest::newRow("last index is used") << QByteArray("[cbbParity]\nItemIndex=3") << QByteArray("cbbParity")
                                        << QByteArray("currentIndex") << QVariant(3);
    // -1 is the combo box value for nothing selected and is accepted, while -2 is not.
    QTest::newRow("no choice is used") << QByteArray("[cbbParity]\nItemIndex=-1") << QByteArray("cbbParity")
                                       << QByteArray("currentIndex") << QVariant(-1);
    QTest::newRow("check state that is no number")
        << QByteArray("[rbMaster]\nChecked=yes") << QByteArray("rbMaster") << QByteArray("checked")
        << QVariant(true);
    // An empty value is not read as 0, which would disable the control.
    QTest::newRow("empty enabled state") << QByteArray("[rbMaster]\nEnabled=") << QByteArray("rbMaster")
                                         << QByteArray("enabled") << QVariant(true);
    // The file offers Count=9, but the table allows only ItemIndex for this control, so count
    // stays at 4.
    QTest::newRow("property the table does not list")
        << QByteArray("[cbbParity]\nText=ODD\nCount=9") << QByteArray("cbbParity") << QByteArray("count")
        << QVariant(4);
}

void TestPropertyStore::unusableValuesLeaveTheDesignedValue()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, control);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, expected);

    WriteStoreFile(stored + "\n");
    // The starting values are index 1 and checked; the rows with unusable text expect exactly
    // these to remain.
    QObject window;
    (new FakeCombo("cbbParity", &window))->FiCurrentIndex = 1;
    (new FakeRadio("rbMaster", &window))->FbChecked = true;
    FStore.Restore(&window);
    // Compares QVariants, so the rows carry an int for the index and count and a bool for the two
    // states.
    QCOMPARE(window.findChild<QObject*>(control)->property(property), expected);
}

void TestPropertyStore::saveReportsAnUnwritableFile()
{
    // Creates an empty regular file whose name then serves as the parent folder of the store
    // below, so saving there must fail.
    WriteStoreFile("");
    const TPropertyStore store(StoreFile + "/SoftCfg.ini", Controls);
    QObject window;
    // Gives the store something to write; the window owns the object and deletes it.
    new FakeRadio("rbMaster", &window);
    QString error;
    QVERIFY(!store.Save(&window, &error));
    QVERIFY(!error.isEmpty());
}

// Needs no GUI application, since the controls are plain QObjects. The moc file below also covers
// the three replacement classes.
QTEST_GUILESS_MAIN(TestPropertyStore)
#include "tst_propertystore.moc"
