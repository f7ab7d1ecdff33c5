// The window as screen readers and test automation see it: every control a user can operate has a
// name in the window's language, radio pairs sit in named groups, and the window works from the
// keyboard alone.
#include "WindowFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

bool Operable(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::List:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
    case QAccessible::MenuItem:
    case QAccessible::PopupMenu:
    case QAccessible::MenuBar:
    case QAccessible::Slider:
    case QAccessible::PageTab:
        return true;
    default:
        return false;
    }
}

// Where a control sits, by object names, for the failure message.
QString PathOf(QAccessibleInterface* node)
{
    QStringList names;
    for (QAccessibleInterface* at = node; at && at->object(); at = at->parent()) {
        const QObject* object = at->object();
        names.prepend(object->objectName().isEmpty() ? QLatin1String(object->metaObject()->className())
                                                     : object->objectName());
        if (object->isWidgetType() && static_cast<const QWidget*>(object)->isWindow())
            break;
    }
    return names.join(QLatin1Char('/'));
}

// The visible operable controls below the node whose accessible name is empty.
void CollectNameless(QAccessibleInterface* node, QStringList& nameless, int depth = 0)
{
    if (!node || node->state().invisible || depth > 40)
        return;
    const QAccessible::Role role = node->role();
    if (Operable(role) && node->text(QAccessible::Name).trimmed().isEmpty())
        nameless << QStringLiteral("%1 (role 0x%2)").arg(PathOf(node)).arg(int(role), 0, 16);
    // The rows and cells of a list are its data, named by their own texts.
    if (role == QAccessible::Tree || role == QAccessible::Table || role == QAccessible::List)
        return;
    for (int i = 0; i < node->childCount(); ++i)
        CollectNameless(node->child(i), nameless, depth + 1);
}

QStringList NamelessControls(QWidget* root)
{
    QStringList nameless;
    CollectNameless(QAccessible::queryAccessibleInterface(root), nameless);
    return nameless;
}

QString AccessibleName(QObject* control)
{
    return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
}

// Runs the step, and the check on the popup the step opened (nullptr when none), then closes it.
void WithPopupOf(const std::function<void()>& step, const std::function<void(QWidget*)>& check)
{
    QTimer::singleShot(0, [check] {
        QWidget* popup = QApplication::activePopupWidget();
        check(popup);
        if (popup)
            popup->close();
    });
    step();
    // A step that opened nothing leaves the check waiting for the event loop.
    QCoreApplication::processEvents();
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

    TWindowFixture fixture;

    template <typename T> T* child(const char* name) const { return fixture.Child<T>(name); }

    void openIn(int locale)
    {
        IniSys->SystemLocale = locale;
        fixture.Open();
    }

    static void languages_data()
    {
        QTest::addColumn<int>("locale");
        QTest::newRow("English") << 0;
        QTest::newRow("Chinese") << 2052;
    }

private slots:
    void init()
    {
        QFile::remove(QCoreApplication::applicationDirPath() + "/Language.ini");
        fixture.Prepare();
    }
    void cleanup() { fixture.Release(); }

    void everyVisibleControlHasAName_data()
    {
        QTest::addColumn<int>("locale");
        QTest::addColumn<bool>("network");
        QTest::newRow("English serial") << 0 << false;
        QTest::newRow("English network") << 0 << true;
        QTest::newRow("Chinese serial") << 2052 << false;
        QTest::newRow("Chinese network") << 2052 << true;
    }
    void everyVisibleControlHasAName()
    {
        QFETCH(int, locale);
        QFETCH(bool, network);
        openIn(locale);
        fixture.Trigger(network ? "ActionUseUdp" : "ActionUseUart");
        // The script panel with its rows, the largest set of controls the window shows at once.
        QTest::mouseClick(child<QToolButton>("cxButtonImport"), Qt::LeftButton);
        QTRY_VERIFY(child<QWidget>("RzPanel1")->isVisible());
        const QStringList nameless = NamelessControls(fixture.Window.get());
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(QLatin1Char('\n'))));
    }

    // The drop-downs of the tool bar are windows of their own.
    void dropDownControlsHaveNames_data() { languages_data(); }
    void dropDownControlsHaveNames()
    {
        QFETCH(int, locale);
        openIn(locale);
        for (const char* button :
             {"dxBarLargeButtonUartSwitch", "dxBarLargeButtonSearch", "dxBarLargeButtonLang"}) {
            QStringList nameless{QStringLiteral("<no popup>")};
            WithPopupOf([this, button] { child<QToolButton>(button)->showMenu(); },
                        [&nameless](QWidget* popup) {
                            if (popup)
                                nameless = NamelessControls(popup);
                        });
            QVERIFY2(nameless.isEmpty(), qPrintable(button + QStringLiteral(":\n") + nameless.join('\n')));
        }
    }

    // Names follow a language switch, and two rows of the script panel are told apart by number and role.
    void namesFollowTheLanguage()
    {
        openIn(0);
        QTest::mouseClick(child<QToolButton>("cxButtonImport"), Qt::LeftButton);
        auto* thirdRow = child<QWidget>("C2");
        QCOMPARE(AccessibleName(thirdRow->findChild<QLineEdit*>("cxTextEditCommand")), "Row 3 command");
        QCOMPARE(AccessibleName(thirdRow->findChild<QLineEdit*>("cxTextEditDelay")), "Row 3 delay ms");
        QCOMPARE(AccessibleName(child<QWidget>("cxtxtdtCH")), "Channel (0-127):");
        QCOMPARE(AccessibleName(child<QWidget>("cxRichEditSend")), "Text to send");

        QMenu* languages = child<QToolButton>("dxBarLargeButtonLang")->menu();
        languages->actions().at(1)->trigger();
        QCOMPARE(AccessibleName(thirdRow->findChild<QLineEdit*>("cxTextEditCommand")), "第 3 行 指令");
        QCOMPARE(AccessibleName(child<QWidget>("cxtxtdtCH")), "信道 (0-127):");
        QCOMPARE(AccessibleName(child<QWidget>("cxRichEditSend")), "待发送内容");
    }

    // Each radio pair is a group named after its caption; the two ON/OFF pairs are told apart so.
    void radioPairsSitInNamedGroups_data() { languages_data(); }
    void radioPairsSitInNamedGroups()
    {
        QFETCH(int, locale);
        openIn(locale);
        QStringList groups;
        for (const char* first : {"rbFP", "rbModeOn", "rbMaster", "rbRun", "rbFECOn"}) {
            QAccessibleInterface* group =
                QAccessible::queryAccessibleInterface(child<QRadioButton>(first))->parent();
            QCOMPARE(group->role(), QAccessible::Grouping);
            QVERIFY2(!group->text(QAccessible::Name).isEmpty(), first);
            groups << group->text(QAccessible::Name);
        }
        groups.removeDuplicates();
        QCOMPARE(groups.size(), 5);
    }

    // From a box of the panel, Tab reaches Send and Space sends; Tab reaches the language button,
    // Space opens its menu and the arrow keys and Enter choose a language.
    void sendAndLanguageMenuWorkFromTheKeyboard()
    {
        openIn(0);
        fixture.Window->activateWindow();
        child<QWidget>("cxtxtdtCH")->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), child<QWidget>("cxtxtdtCH"));

        auto* send = child<QToolButton>("cxButton9");
        QVERIFY(TabTo(send));
        QSignalSpy sent(child<QAction>("ActionSend"), &QAction::triggered);
        QTest::keyClick(send, Qt::Key_Space);
        QCOMPARE(sent.count(), 1);

        auto* language = child<QToolButton>("dxBarLargeButtonLang");
        QVERIFY(TabTo(language));
        QString opened;
        WithPopupOf([language] { QTest::keyClick(language, Qt::Key_Space); },
                    [&opened](QWidget* popup) {
                        if (!popup)
                            return;
                        opened = popup->objectName();
                        // "English" is the first item, Chinese the second.
                        QTest::keyClick(popup, Qt::Key_Down);
                        QTest::keyClick(popup, Qt::Key_Down);
                        QTest::keyClick(popup, Qt::Key_Return);
                    });
        QCOMPARE(opened, "dxBarPopupMenuLang");
        QTRY_COMPARE(child<QAction>("ActionLang")->text(), "语言");
    }

    // Alt+Down on the search button opens its settings, where Tab goes round the fields, which take
    // typed keys.
    void dropDownSettingsWorkFromTheKeyboard()
    {
        openIn(0);
        fixture.Trigger("ActionUseUdp");
        fixture.Window->activateWindow();
        child<QWidget>("cxtxtdtCH")->setFocus();
        auto* search = child<QToolButton>("dxBarLargeButtonSearch");
        QTRY_VERIFY(search->isVisible());
        QVERIFY(TabTo(search));
        QStringList visited;
        WithPopupOf([search] { QTest::keyClick(search, Qt::Key_Down, Qt::AltModifier); },
                    [&visited](QWidget* popup) {
                        for (int i = 0; popup && i < 3; ++i) {
                            visited << QApplication::focusWidget()->objectName();
                            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                        }
                        QTest::keyClicks(QApplication::focusWidget(), "-lan");
                    });
        QCOMPARE(visited, QStringList({"dxBarEditSearchWord", "dxBarEditSearchPort", "ActionUseUartSwitch"}));
        QCOMPARE(child<QLineEdit>("dxBarEditSearchWord")->text(), IniSearch->SearchWord);
        QVERIFY(IniSearch->SearchWord.endsWith("-lan"));
    }

    // A screen reader opens the language menu through the button's accessible actions.
    void languageMenuOpensThroughAccessibleActions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("show menu") << QAccessibleActionInterface::showMenuAction();
        QTest::newRow("press") << QAccessibleActionInterface::pressAction();
    }
    void languageMenuOpensThroughAccessibleActions()
    {
        QFETCH(QString, action);
        openIn(0);
        QAccessibleActionInterface* actions =
            QAccessible::queryAccessibleInterface(child<QToolButton>("dxBarLargeButtonLang"))
                ->actionInterface();
        QVERIFY(actions);
        QVERIFY2(actions->actionNames().contains(action), qPrintable(actions->actionNames().join(',')));
        QString opened;
        WithPopupOf([actions, action] { actions->doAction(action); },
                    [&opened](QWidget* popup) { opened = popup ? popup->objectName() : QString(); });
        QCOMPARE(opened, "dxBarPopupMenuLang");
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
