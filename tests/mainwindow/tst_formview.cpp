// The hidden debug mode of the real window: the switch typed into the send box or the find box,
// the hex logging it brings, and the UI inspector that lists the window's objects and edits their
// properties live.
#include "WindowFixture.h"
#include "uPropertyTable.h"
#include "uSwitches.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

// Each test opens the real window through the fixture, types a switch word and then looks at two
// things that can differ: the global gbDebug and the visibility of the debug button. Widgets are
// looked up by object name, so renaming one in the window breaks the tests here.
class TestFormView : public QObject
{
    Q_OBJECT

    TWindowFixture fx;

    // isVisible() is true only while the parents show as well, so this means something only after
    // openWindow().
    bool debugButtonShown() const { return fx.Child<QWidget>("dxBarLargeButtonUiDebug")->isVisible(); }

    // Active, not only shown: the tests type into the window.
    void openWindow()
    {
        fx.Open();
        QVERIFY(QTest::qWaitForWindowActive(fx.Window.get()));
    }

    // Types the text into the send box and leaves it, which completes the edit.
    void typeIntoSendBox(const QString& text)
    {
        // The box must really hold the focus before the text goes in, since moving the focus to
        // the log is what completes the edit. Both focus changes are polled because the window
        // system may deliver them late.
        auto* send = fx.Child<QPlainTextEdit>("cxRichEditSend");
        send->setFocus();
        QTRY_VERIFY(send->hasFocus());
        send->setPlainText(text);
        fx.Child<QWidget>("cxRichEditLog")->setFocus();
        QTRY_VERIFY(!send->hasFocus());
    }

    // Finds the inspector among the application's top-level widgets by its object name. The result
    // is null if none was made yet; a hidden one is still found, and two of them end the run.
    QWidget* inspectorWindow() const
    {
        QWidget* found = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "frmView") {
                if (found)
                    qFatal("more than one inspector window");
                found = top;
            }
        return found;
    }

    // Opens the inspector through the tool bar button that "debug=on" shows.
    QWidget* openInspector()
    {
        typeIntoSendBox("debug=on");
        fx.Child<QAction>("ActionUiDebug")->trigger();
        QWidget* inspector = inspectorWindow();
        // qFatal stands in for QVERIFY here, because QVERIFY returns without a value and this
        // function has to return a widget.
        if (!inspector || !QTest::qWaitForWindowExposed(inspector))
            qFatal("the inspector did not show");
        return inspector;
    }

    // Keeps the order of the list, so an index into the result is also the row in the list.
    static QStringList names(const QListWidget* list)
    {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            texts << list->item(row)->text();
        return texts;
    }

    // Column 0 holds the property's name and column 1 its editor, which the callers fetch with the
    // returned row. A missing property ends the run, so callers need not check the result.
    static int rowOf(const QTableWidget* table, const char* property)
    {
        for (int row = 0; row < table->rowCount(); ++row)
            if (table->item(row, 0)->text() == QLatin1String(property))
                return row;
        qFatal("no property %s", property);
    }

private slots:
    void init()
    {
        fx.Prepare();
        // gbDebug is global and outlives the window, so a test that leaves it on would change the
        // start of the next one. It is reset both before and after each test and data row.
        gbDebug = false;
    }
    void cleanup()
    {
        fx.Release();
        gbDebug = false;
    }

    // The whole text has to equal the switch word: another case, a trailing blank or a line before
    // it leaves the mode off.
    void sendBoxSwitch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("switchesOn");
        QTest::newRow("exact") << "debug=on" << true;
        QTest::newRow("capital D") << "Debug=on" << false;
        QTest::newRow("capital ON") << "debug=ON" << false;
        QTest::newRow("trailing blank") << "debug=on " << false;
        QTest::newRow("on a second line") << "x\ndebug=on" << false;
    }

    void sendBoxSwitch()
    {
        QFETCH(QString, text);
        QFETCH(bool, switchesOn);
        openWindow();
        typeIntoSendBox(text);
        QCOMPARE(gbDebug, switchesOn);
        // The flag is compared at once, the button by polling, since its visibility may follow a
        // little later.
        QTRY_COMPARE(debugButtonShown(), switchesOn);

        // Also runs for the rows that never switched on, where "debug=off" has to leave things
        // off.
        typeIntoSendBox("debug=off");
        QVERIFY(!gbDebug);
        QTRY_VERIFY(!debugButtonShown());
    }

    // The box still holds "debug=on" when it is left the second time. If leaving it applied the
    // word again without an edit, the hidden button would come back.
    void leavingTheSendBoxUnchangedChangesNothing()
    {
        openWindow();
        typeIntoSendBox("debug=on");
        fx.Child<QAction>("ActionUseUart")->trigger(); // hides the button, keeps the switch
        QTRY_VERIFY(!debugButtonShown());
        auto* send = fx.Child<QPlainTextEdit>("cxRichEditSend");
        send->setFocus();
        QTRY_VERIFY(send->hasFocus());
        fx.Child<QWidget>("cxRichEditLog")->setFocus();
        QTRY_VERIFY(!send->hasFocus());
        // That something does not happen cannot be polled: QTRY_VERIFY would pass on its first
        // look. The wait gives a late reappearance time to show.
        QTest::qWait(100);
        QVERIFY(!debugButtonShown());
        QVERIFY(gbDebug);
    }

    void findBoxSwitchOutlivesAModeChangeButNotItsButton()
    {
        openWindow();
        fx.Child<QAction>("ActionUseUdp")->trigger(); // the find box shows in network mode
        auto* find = fx.Child<QLineEdit>("cxTextEditPos");
        find->setText("DEBUG=ON");
        // In the find box the Return key applies the word, so no change of focus is needed.
        QTest::keyClick(find, Qt::Key_Return);
        QVERIFY(!gbDebug);
        find->setText("debug=on");
        QTest::keyClick(find, Qt::Key_Return);
        QVERIFY(gbDebug);
        QTRY_VERIFY(debugButtonShown());

        fx.Child<QAction>("ActionUseUart")->trigger();
        QVERIFY(gbDebug);
        QTRY_VERIFY(!debugButtonShown());
    }

    // The order matters: the simulator provides the port before it is opened, and the switch is on
    // before ActionUseUart makes the transport that is to log in hex.
    void debugOnLogsTheNextSerialTransportInHex()
    {
        QVERIFY(fx.Simulator.Start(fx.Folder));
        openWindow();
        typeIntoSendBox("debug=on");
        fx.Child<QAction>("ActionUseUart")->trigger(); // a fresh serial transport
        // The simulator's path need not be among the listed ports, so it is set as typed text.
        fx.Child<QComboBox>("dxBarComboCommName")->setEditText(fx.Simulator.PortPath());
        fx.Child<QAction>("ActionUartOpen")->trigger();
        fx.Child<QAction>("ActionEnCfg")->trigger();
        // Waits for the success line first, because by then both the sent and the received bytes
        // are in the log.
        QTRY_VERIFY_WITH_TIMEOUT(fx.Log().contains("Enter config mode Succeed"), 3000);
        // The log writes a byte as two hex digits and a blank: "+" is 2B, "O" is 4F and "K" is 4B,
        // so "+OK" reads "2B 4F 4B ". On failure the whole log is printed.
        QVERIFY2(fx.Log().contains("2B 2B 2B "), qPrintable(fx.Log())); // "+++" as sent
        QVERIFY2(fx.Log().contains("2B 4F 4B "), qPrintable(fx.Log())); // "+OK" as received
    }

    void listFilterAndFindNext()
    {
        openWindow();
        QWidget* inspector = openInspector();
        auto* list = FindControl<QListWidget>(inspector, "cxListBoxComponents");
        auto* filter = FindControl<QLineEdit>(inspector, "cxTextEdit1");
        auto* table = FindControl<TPropertyTable>(inspector, "Inspector");
        const QStringList listed = names(list);
        QCOMPARE(listed.value(0), QString("frmMain"));
        for (const char* name : {"btnSet", "cxRichEditSend", "ActionImport", "cxGroupBoxImport"})
            QVERIFY2(listed.contains(name), name);
        // Objects without a name are left out of the list, as there would be nothing to show or to
        // find.
        QVERIFY(!listed.contains(""));

        // Works out the expected rows from the list itself, so the test does not depend on how
        // many buttons the window has.
        QList<int> matches; // rows whose name holds "button" in any letter case
        for (int row = 0; row < listed.size(); ++row)
            if (listed[row].contains("button", Qt::CaseInsensitive))
                matches << row;
        // With three matches or more, Return is tried at least twice before the end is reached.
        QVERIFY(matches.size() >= 3);

        filter->setText("button");
        QCOMPARE(list->currentRow(), matches[0]);
        QVERIFY(!table->Inspected()); // the filter only selects
        // Starts at 1 because setting the filter already selected match 0. With matches in rows 4,
        // 9 and 12, the filter selects 4, the first Return goes to 9 and the second to 12; each
        // Return also inspects the object it lands on.
        for (int next = 1; next < matches.size(); ++next) {
            QTest::keyClick(filter, Qt::Key_Return);
            QCOMPARE(list->currentRow(), matches[next]);
            QCOMPARE(table->Inspected()->objectName(), listed[matches[next]]);
        }
        QTest::keyClick(filter, Qt::Key_Return); // no wrap at the end
        QCOMPARE(list->currentRow(), matches.last());

        filter->setText("no-such-name");
        QVERIFY(list->selectedItems().isEmpty());

        // A second click on the button shows the same window.
        inspector->hide();
        fx.Child<QAction>("ActionUiDebug")->trigger();
        // inspectorWindow() ends the run if it finds two, so this also proves that no second
        // window was made.
        QCOMPARE(inspectorWindow(), inspector);
        QVERIFY(inspector->isVisible());
    }

    void clickInspectsAndEditsLive()
    {
        openWindow();
        QWidget* inspector = openInspector();
        auto* list = FindControl<QListWidget>(inspector, "cxListBoxComponents");
        auto* table = FindControl<TPropertyTable>(inspector, "Inspector");
        auto* button = fx.Child<QPushButton>("btnSet");

        QListWidgetItem* item = list->findItems("btnSet", Qt::MatchExactly).value(0);
        QVERIFY(item);
        // An item view takes its mouse events on the viewport, and visualItemRect() is in the
        // viewport's coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        QCOMPARE(table->Inspected(), button);
        // The button's outline flashes for a moment, alone: any outline of an earlier inspection
        // still showing is gone.
        QList<QPointer<QWidget>> flashes;
        // The flash is a top-level window of its own and is deleted when it is over. QPointer
        // turns null at that moment, which is what the wait for !flash looks for.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "outlineFlash" && top->isVisible())
                flashes << top;
        QCOMPARE(flashes.size(), 1);
        const QPointer<QWidget> flash = flashes.first();
        // As a top-level window the flash has screen coordinates, so the button's corner is mapped
        // to the screen before comparing.
        QCOMPARE(flash->geometry(), QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
        QTRY_VERIFY_WITH_TIMEOUT(!flash, 500);

        auto* text = qobject_cast<QLineEdit*>(table->cellWidget(rowOf(table, "text"), 1));
        text->setText("Go");
        QTest::keyClick(text, Qt::Key_Return);
        QCOMPARE(button->text(), QString("Go"));

        auto* width = qobject_cast<QLineEdit*>(table->cellWidget(rowOf(table, "minimumWidth"), 1));
        const int before = button->minimumWidth();
        // A text that is no number must leave the property alone, and the editor must go back to
        // the real value instead of keeping "wide".
        width->setText("wide");
        QTest::keyClick(width, Qt::Key_Return);
        QCOMPARE(button->minimumWidth(), before);
        QCOMPARE(width->text(), QString::number(before)); // the value the button holds

        auto* focus = qobject_cast<QComboBox*>(table->cellWidget(rowOf(table, "focusPolicy"), 1));
        QCOMPARE(focus->currentText(), QString("StrongFocus"));
        focus->setCurrentIndex(focus->findText("NoFocus"));
        // setCurrentIndex() does not emit activated(), which stands for a choice by the user, so
        // the test emits it by hand.
        emit focus->activated(focus->currentIndex());
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);

        auto* visible = qobject_cast<QCheckBox*>(table->cellWidget(rowOf(table, "visible"), 1));
        QVERIFY(visible->isChecked());
        // click() acts like a user's click: it toggles the box and emits the signals, and the
        // button in the main window hides at once.
        visible->click();
        QVERIFY(!button->isVisible());

        // The window's own name inspects the window itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QCOMPARE(table->Inspected(), fx.Window.get());
    }
};

// Widgets need a full QApplication, which QTEST_MAIN creates.
QTEST_MAIN(TestFormView)
#include "tst_formview.moc"
