// The main window: layout, start-up and shut-down steps, the log, the stored control values.
#include "WindowProbe.h"
#include "uLogBox.h"
#include "uLoraPanel.h"
#include "uMain.h"
#include "uPropertyStore.h"
#include "uRichEditCtrl.h"
#include "uSettings.h"
#include "uSoftCfg.h"
#include "uSwitches.h"
#include "uWindowPlacement.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>

// Opens the real main window on files in the current directory and checks what it shows, logs and
// stores. A test writes the ini files it needs, calls CreateSettings() and then openWindow(), in
// that order, because the window reads both while it is built. Carry-over between runs is tested
// by destroying one window and opening a second on the same store. Modal dialogs are answered by
// callbacks that have to be set before the action that opens the dialog.
class TestMainWindow : public QObject
{
    Q_OBJECT

    QString cfgIni;
    // Where the store keeps control values such as the serial choices; Cfg.ini holds the program's
    // settings instead.
    QString softCfgIni;
    // Shared by all windows a test opens, and has to outlive them, since each holds a reference to
    // it.
    std::unique_ptr<TPropertyStore> store;

    // Leaves the settings to the caller, who must have created them. That lets a test prepare
    // Cfg.ini first, or open two windows one after the other on the same settings.
    std::unique_ptr<TfrmMain> openWindow()
    {
        auto window = std::make_unique<TfrmMain>(*store);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qFatal("the window never showed");
        return window;
    }

    // Replaces the file's whole content. A relative name lands in the current directory, and the
    // data is on disk on return because the file closes with the local object.
    static void writeFile(const QString& name, const QByteArray& text)
    {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    template <typename T> static T* child(QWidget* window, const char* name)
    {
        return FindControl<T>(window, name);
    }

    // isVisible() is true only if the parents are shown too, so a button the tool bar has moved
    // out of sight counts as not shown.
    static bool itemShown(QWidget* window, const char* buttonName)
    {
        return child<QWidget>(window, buttonName)->isVisible();
    }

    // Picks a file in the next file dialog, then hands the dialog after it to andThen.
    static void chooseFile(const QString& fileName, std::function<void(QWidget*)> andThen = {})
    {
        // Only sets a callback and returns; the caller then triggers the action that opens the
        // dialog.
        WhenModalShows([fileName, andThen](QWidget* dialog) {
            // The name box used below is a child of Qt's own file dialog, so a native one would
            // not do.
            auto* files = qobject_cast<QFileDialog*>(dialog);
            if (!files) {
                auto* box = qobject_cast<QMessageBox*>(dialog);
                qWarning("expected a file dialog, got: %s",
                         qPrintable(box ? box->text() : dialog->objectName()));
                // Closes the unexpected dialog, because an open modal dialog would hold up the
                // test. The slot is called by name since only a QWidget is known here.
                QMetaObject::invokeMethod(dialog, "reject");
                return;
            }
            // Typed into the name box, as a user does; the dialog's own selection waits for its folder
            // to load.
            files->findChild<QLineEdit*>("fileNameEdit")->setText(fileName);
            // Set before the file dialog is accepted, because accepting it may bring up the next
            // dialog at once.
            if (andThen)
                WhenModalShows(andThen);
            // Called by name because QFileDialog makes its accept() protected.
            QMetaObject::invokeMethod(files, "accept");
        });
    }

    // Puts the panel's settings into lines such as "CH=12", so that two states of the whole panel
    // can be compared in one step.
    static QStringList setLines(TLoraPanel* panel)
    {
        QStringList lines;
        for (const TLoraPanel::TSetText& text : panel->OneKeySetTexts())
            lines << text.first + "=" + text.second;
        return lines;
    }

private slots:
    // Both files are removed before the store is made, so no control value or setting from an
    // earlier test gets in.
    void init()
    {
        const QString dir = QDir::currentPath();
        cfgIni = dir + "/Cfg.ini";
        softCfgIni = dir + "/SoftCfg.ini";
        QFile::remove(cfgIni);
        QFile::remove(softCfgIni);
        store = std::make_unique<TPropertyStore>(softCfgIni, SoftCfgControls());
    }
    // The geometry test creates no settings and another test frees them itself, hence the check.
    void cleanup()
    {
        if (IniOpt)
            FreeSettings();
    }

    // With no files present, the window has to come up in its default state.
    void startsInSerialModeWithItsCaption()
    {
        CreateSettings(cfgIni);
        auto window = openWindow();
        QCOMPARE(window->windowTitle(), QString("Velmar-Tarvo-P V1.0.0"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), window->windowTitle());

        // The check names the button as its message, so a failure tells which one of the list is
        // wrong.
        for (const char* shown :
             {"dxBarLargeButtonUartSwitch", "dxBarLargeButtonEnCfg", "dxBarLargeButtonUartQuery",
              "dxBarLargeButtonEntm", "dxBarLargeButtonRenova", "dxBarLargeButtonLang"})
            QVERIFY2(itemShown(window.get(), shown), shown);
        // Partly the network mode's buttons, which appear once that mode is chosen.
        for (const char* hidden :
             {"dxBarLargeButtonUseUdp", "dxBarLargeButtonUseUart", "dxBarLargeButtonSearch",
              "dxBarLargeButtonUiDebug", "dxBarLargeButtonSetCare", "dxBarLargeButtonParamsIE",
              "dxBarLargeButtonExport", "dxBarLargeButtonImport", "dxBarLargeButtonSoftCfg"})
            QVERIFY2(!itemShown(window.get(), hidden), hidden);

        QVERIFY(!child<QGroupBox>(window.get(), "cxGroupBoxDevs")->isVisible());
        QVERIFY(!child<QGroupBox>(window.get(), "cxGroupBoxImport")->isVisible());
        QVERIFY(child<QGroupBox>(window.get(), "cxGroupBoxParams")->isVisible());
        // The log's width when no other has been stored.
        QCOMPARE(child<QGroupBox>(window.get(), "cxGroupBoxLog")->width(), 310);
    }

    // The button texts differ in length between the languages, and with them the room the window's
    // parts need, so the width check runs in both.
    void networkModeShowsTheDeviceList_data()
    {
        QTest::addColumn<int>("locale");
        QTest::newRow("English") << 1033;
        QTest::newRow("Chinese") << 2052;
    }

    void networkModeShowsTheDeviceList()
    {
        QFETCH(int, locale);
        CreateSettings(cfgIni);
        // Has to be set before the window is built, which is when the language is picked.
        IniSys->SystemLocale = locale;
        auto window = openWindow();
        window->resize(1366, window->height()); // as wide as a common laptop screen
        child<QAction>(window.get(), "ActionUseUdp")->trigger();
        QVERIFY(child<QGroupBox>(window.get(), "cxGroupBoxDevs")->isVisible());
        // The tool bar lays its buttons out on the next event-loop turn.
        QTRY_VERIFY(itemShown(window.get(), "dxBarLargeButtonSearch"));
        QVERIFY(!itemShown(window.get(), "dxBarLargeButtonUartSwitch"));
        // Query Params reads the selected network module too.
        QVERIFY(itemShown(window.get(), "dxBarLargeButtonUartQuery"));
        // The device list, the panel and the log share a laptop screen's width: the log's send bar
        // keeps Clear and Import on it, not behind its overflow button.
        for (const char* onSendBar : {"cxButton9", "cxButton10", "cxButtonImport"})
            QTRY_VERIFY2(child<QWidget>(window.get(), onSendBar)->isVisible(), onSendBar);
        // Going back has to undo the switch completely: list hidden, serial buttons back, network
        // buttons gone.
        child<QAction>(window.get(), "ActionUseUart")->trigger();
        QVERIFY(!child<QGroupBox>(window.get(), "cxGroupBoxDevs")->isVisible());
        QTRY_VERIFY(itemShown(window.get(), "dxBarLargeButtonUartSwitch"));
        // Needs no waiting of its own, as the line above has already waited for the tool bar's new
        // layout.
        QVERIFY(!itemShown(window.get(), "dxBarLargeButtonSearch"));
    }

    // The expected places follow from a default size of 1130 x 800 and a window frame of 10 left,
    // 30 top, 10 right and 10 bottom. On the 1366 x 728 screen the height left inside the frame is
    // 728 - 30 - 10 = 688, so the default shrinks to 1130 x 688 at y = 30, and centring gives x =
    // (1366 - 1130) / 2 = 118.
    void openingGeometryFitsThePresentScreens_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QRect>("opened");
        const QList<QRect> laptop{QRect(0, 0, 1366, 728)};
        // The second screen lies to the right of the first, so its x values start at 1366.
        const QList<QRect> twoScreens{QRect(0, 0, 1366, 728), QRect(1366, 0, 1920, 1040)};
        // With its frame the window reaches from y = 50 - 30 = 20 to 50 + 600 + 10 = 660, well
        // inside 728, so the stored place is kept.
        QTest::newRow("stored place on the screen")
            << QRect(40, 50, 900, 600) << laptop << QRect(40, 50, 900, 600);
        // A null rectangle stands for "nothing stored".
        QTest::newRow("nothing stored: default size, centred")
            << QRect() << laptop << QRect(118, 30, 1130, 688);
        QTest::newRow("stored on the second screen, which is there")
            << QRect(1500, 40, 1200, 900) << twoScreens << QRect(1500, 40, 1200, 900);
        QTest::newRow("stored on a second screen no longer there: default on the first")
            << QRect(1500, 40, 1200, 900) << laptop << QRect(118, 30, 1130, 688);
        // The window alone would end at 50 + 675 = 725 and fit into 728; the 10 pixels of frame
        // below take it to 735, so the stored place is dropped.
        QTest::newRow("stored with the frame past the screen's bottom")
            << QRect(40, 50, 900, 675) << laptop << QRect(118, 30, 1130, 688);
        // Both directions shrink here: 1024 - 20 = 1004 wide and 600 - 40 = 560 high, placed right
        // behind the frame at 10, 30.
        QTest::newRow("default larger than a small screen: shrunk to its inside")
            << QRect() << QList<QRect>{QRect(0, 0, 1024, 600)} << QRect(10, 30, 1004, 560);
    }
    // The screens are handed in as plain rectangles, so the test doesn't depend on the screens of
    // the machine it runs on.
    void openingGeometryFitsThePresentScreens()
    {
        QFETCH(QRect, stored);
        QFETCH(QList<QRect>, screens);
        QTEST(OpeningGeometry(stored, QSize(1130, 800), QMargins(10, 30, 10, 10), screens), "opened");
    }

    // Adds one entry of each kind, then checks text, colour, weight and size of what the log box
    // holds.
    void mainLogWritesEveryLineType()
    {
        CreateSettings(cfgIni);
        auto window = openWindow();
        TRichEditCtrl* log = window->MainLog();
        QCOMPARE(log->HeadFilter(), DefaultHeadFilter);
        QCOMPARE(log->MsgFontSize(), 12);

        // The order of these eight calls is the order of the expected table below; a new call
        // needs its row in the same place.
        log->AddTx("AT+WMODE", haAsc);
        log->AddRxOk("+WMODE:FP", haAsc);
        log->AddLine("ERR:-1", ltRxErr, "COM3", haAsc, QString());
        log->AddLine("?", ltRxOther, "COM3", haHex, QString());
        log->AddHint("Please wait a moment !");
        log->AddWarn("COM9 Open Failure ");
        log->AddOk("Query success");
        // The markup must come out as typed, not as bold text. With haUnknow the head line gets no
        // format tag.
        log->AddLine("<b>模块</b>", ltCustom, QString(), haUnknow, QString());
        auto* box = child<TLogBox>(window.get(), "cxRichEditLog");
        // Entries pass through the sink, so they are brought into the box before its text is read.
        box->sink()->Flush();

        // Each entry: its head line (time stamp in between) and its message in the look of its type.
        const QString time = "\\[\\d\\d:\\d\\d:\\d\\d:\\d{3}\\]";
        // Types without a colour of their own use the box's text colour, which depends on the
        // desktop's palette and so can't be a fixed value here.
        const QColor windowText = box->palette().color(QPalette::Text);
        const struct
        {
            QString head;
            QString message;
            QColor colour;
            bool bold;
        } expected[] = {
            {"\\[Tx ->\\]" + time + "\\[Asc\\]", "AT+WMODE", QColor(0, 0, 255), false},
            {"\\[Rx <-\\]" + time + "\\[Asc\\]", "+WMODE:FP", QColor(0, 128, 0), false},
            {"\\[Rx <-\\]\\[COM3\\]" + time + "\\[Asc\\]", "ERR:-1", QColor(255, 0, 0), true},
            {"\\[Rx <-\\]\\[COM3\\]" + time + "\\[Hex\\]", "?", windowText, true},
            {"\\[Hint\\]" + time, "Please wait a moment !", windowText, true},
            {"\\[Warn\\]" + time, "COM9 Open Failure ", QColor(255, 0, 0), true},
            {"\\[Success\\]" + time, "Query success", QColor(0, 128, 0), true},
            {"\\[Custom\\]" + time, "<b>模块</b>", windowText, true},
        };
        const QStringList lines = box->toPlainText().split('\n');
        QCOMPARE(lines.size(), 2 * int(std::size(expected)));
        for (int i = 0; i < int(std::size(expected)); ++i) {
            // Anchored at both ends, so an extra tag in the head line fails too, for example a
            // port name where none was given.
            QVERIFY2(QRegularExpression("^>" + expected[i].head + "$").match(lines.at(2 * i)).hasMatch(),
                     qPrintable(lines.at(2 * i)));
            QCOMPARE(lines.at(2 * i + 1), expected[i].message);
            // The text block's first fragment carries the look of the line's start. Block numbers
            // match the line numbers used above.
            const QTextCharFormat head =
                box->document()->findBlockByNumber(2 * i).begin().fragment().charFormat();
            QCOMPARE(head.fontPointSize(), 8.0);
            const QTextCharFormat message =
                box->document()->findBlockByNumber(2 * i + 1).begin().fragment().charFormat();
            QCOMPARE(message.foreground().color(), expected[i].colour);
            QCOMPARE(message.fontWeight(), expected[i].bold ? int(QFont::Bold) : int(QFont::Normal));
            // The same 12 points that MsgFontSize() reported before the first entry.
            QCOMPARE(message.fontPointSize(), 12.0);
        }

        // Pictures for a person to look at; no check depends on them.
        box->grab().save(QDir::currentPath() + "/main-window-log.png");
        window->grab().save(QDir::currentPath() + "/main-window.png");

        child<QPlainTextEdit>(window.get(), "cxRichEditSend")->setPlainText("AT+VER");
        // Clear empties the log and leaves the typed text.
        child<QToolButton>(window.get(), "cxButton10")->click();
        QCOMPARE(box->toPlainText(), QString());
        QCOMPARE(child<QPlainTextEdit>(window.get(), "cxRichEditSend")->toPlainText(), QString("AT+VER"));
    }

    // With the stream switched off, sent data leaves no trace in the log while hints still come
    // through.
    void storedShowStreamHidesDataLines()
    {
        writeFile(cfgIni, "[AT]\nShowStream=0\n");
        CreateSettings(cfgIni);
        auto window = openWindow();
        // The flag is a global that opening with the stored 0 has to have cleared.
        QVERIFY(!gbShowStream);
        window->MainLog()->AddTx("AT+CH", haAsc);
        window->MainLog()->AddHint("hint");
        auto* box = child<TLogBox>(window.get(), "cxRichEditLog");
        box->sink()->Flush();
        // The hint is added after the data line, so its arrival shows that the log was working and
        // that the data line was left out on purpose.
        QCOMPARE(box->toPlainText().split('\n').last(), QString("hint"));
        QVERIFY(!box->toPlainText().contains("AT+CH"));
        // The window goes before the settings it uses.
        window.reset();
        // Freed here and not in cleanup(), because both the result and the file it leaves are
        // checked.
        QVERIFY(FreeSettings());
        QVERIFY(QSettings(cfgIni, QSettings::IniFormat).value("AT/ShowStream").toString() == "0");
        // The global outlasts the window and the settings, so it is put back for the tests that
        // follow.
        gbShowStream = true;
    }

    // A null QByteArray stands for "write no file", while an empty one writes a file with nothing
    // in it.
    void searchEditsFollowTheSettings_data()
    {
        QTest::addColumn<QByteArray>("cfg");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("port");
        QTest::newRow("no file: defaults") << QByteArray() << QString(DefaultSearchWord) << "48899";
        QTest::newRow("empty file: defaults") << QByteArray("") << QString(DefaultSearchWord) << "48899";
        QTest::newRow("stored word and port")
            << QByteArray("[Search]\nWord=LORA-FIND1\nPort=988\n") << "LORA-FIND1"
            << "988";
        // A key that is there but empty is a choice of its own and must not turn into the default;
        // the missing port still does. The names are in lower case here, so they must match
        // whatever their case.
        QTest::newRow("empty word stays empty") << QByteArray("[search]\nword=\n") << QString() << "48899";
    }
    void searchEditsFollowTheSettings()
    {
        QFETCH(QByteArray, cfg);
        QFETCH(QString, word);
        QFETCH(QString, port);
        // isNull() and not isEmpty(), otherwise the row with the empty file would be the same as
        // the one without a file.
        if (!cfg.isNull())
            writeFile(cfgIni, cfg);
        CreateSettings(cfgIni);
        auto window = openWindow();
        QCOMPARE(child<QLineEdit>(window.get(), "dxBarEditSearchWord")->text(), word);
        QCOMPARE(child<QLineEdit>(window.get(), "dxBarEditSearchPort")->text(), port);
    }

    // The inner block is the first run: its window is destroyed at the closing brace, and that is
    // when the choices are stored. The second window then has to show them.
    void serialChoicesCarryOverBetweenRuns()
    {
        CreateSettings(cfgIni);
        {
            auto window = openWindow();
            // Port and speed are typed in as free text; the other boxes are set by picking one of
            // their items.
            child<QComboBox>(window.get(), "dxBarComboCommName")->setEditText("/dev/ttyUSB1");
            child<QComboBox>(window.get(), "dxBarComboBaud")->setEditText("9600");
            child<QComboBox>(window.get(), "dxBarComboParity")->setCurrentText("Even");
            // Chosen the way the user does: by the text the list shows.
            child<QComboBox>(window.get(), "dxBarComboStopBits")->setCurrentText("2");
            child<QComboBox>(window.get(), "dxBarComboFC")->setCurrentText("FC");
        }
        QVERIFY(QFile::exists(softCfgIni));
        auto window = openWindow();
        QCOMPARE(child<QComboBox>(window.get(), "dxBarComboCommName")->currentText(),
                 QString("/dev/ttyUSB1"));
        QCOMPARE(child<QComboBox>(window.get(), "dxBarComboBaud")->currentText(), QString("9600"));
        QCOMPARE(child<QComboBox>(window.get(), "dxBarComboParity")->currentText(), QString("Even"));
        // The list shows bits as people write them; the stored text keeps the value's name.
        QCOMPARE(child<QComboBox>(window.get(), "dxBarComboByteSize")->currentText(), QString("8"));
        QCOMPARE(child<QComboBox>(window.get(), "dxBarComboStopBits")->currentText(), QString("2"));
        QCOMPARE(child<QComboBox>(window.get(), "dxBarComboFC")->currentText(), QString("FC"));
        // Ends the second run as well, so the file is read with no window left to change it.
        window.reset();
        QSettings stored(softCfgIni, QSettings::IniFormat);
        // The list showed "2" for this choice, while the file holds "_2".
        QCOMPARE(stored.value("dxBarComboStopBits/Text").toString(), QString("_2"));
        QCOMPARE(stored.value("dxBarComboByteSize/Text").toString(), QString("_8"));
    }

    // Three kinds of useless text: an unknown word, a well-formed value that isn't in the list,
    // and an empty one. Each box has to fall back to its own default.
    void unknownSerialTextsFallBack()
    {
        writeFile(softCfgIni, "[dxBarComboParity]\nText=Sometimes\n[dxBarComboByteSize]\nText=_9\n"
                              "[dxBarComboStopBits]\nText=\n");
        CreateSettings(cfgIni);
        auto window = openWindow();
        QCOMPARE(child<QComboBox>(window.get(), "dxBarComboParity")->currentText(), QString("None"));
        // Read as a property because it differs from currentText() here: the property gives the
        // stored name "_8", the method the "8" that the list shows.
        QCOMPARE(child<QComboBox>(window.get(), "dxBarComboByteSize")->property("currentText").toString(),
                 QString("_8"));
        QCOMPARE(child<QComboBox>(window.get(), "dxBarComboStopBits")->property("currentText").toString(),
                 QString("_1"));
        // The unknown text must not have been added to the list as a further item.
        QCOMPARE(child<QComboBox>(window.get(), "dxBarComboParity")->count(), 5);
    }

    // A width the user dragged the device list to is the width it opens with in the next run.
    void draggedDeviceListWidthOutlastsTheRun()
    {
        CreateSettings(cfgIni);
        // Lives outside the block because it has to outlast the first window.
        int dragged = 0;
        {
            auto window = openWindow();
            child<QAction>(window.get(), "ActionUseUdp")->trigger();
            auto* devices = child<QGroupBox>(window.get(), "cxGroupBoxDevs");
            QVERIFY(devices->isVisible());
            const int opened = devices->width();
            QVERIFY(opened > 80); // wider than the splitter's minimum: its columns show
            // A drag as the splitter reports it (offscreen windows take no real drag).
            auto* splitter = child<QSplitter>(window.get(), "mainSplitter");
            QList<int> sizes = splitter->sizes();
            // What the list loses its neighbour gains, so the sum stays the same and the splitter
            // has nothing to spread over the other parts.
            sizes[0] -= 40;
            sizes[1] += 40;
            splitter->setSizes(sizes);
            // setSizes() doesn't send this signal, as only a user's drag does. Without it, code
            // that listens for drags would not learn of the new width. The 1 is the handle behind
            // the first part.
            emit splitter->splitterMoved(sizes[0], 1);
            QCOMPARE(devices->width(), opened - 40);
            dragged = devices->width();
            child<QAction>(window.get(), "ActionUseUart")->trigger(); // hidden again before the exit
        }
        auto window = openWindow();
        child<QAction>(window.get(), "ActionUseUdp")->trigger();
        QCOMPARE(child<QGroupBox>(window.get(), "cxGroupBoxDevs")->width(), dragged);
    }

    // The port box shows a long device path whole, and names it in its tool tip.
    void portBoxFitsTheWholePath()
    {
        CreateSettings(cfgIni);
        auto window = openWindow();
        auto* port = child<QComboBox>(window.get(), "dxBarComboCommName");
        const QString path = "/dev/serial/by-id/usb-Silicon_Labs_CP2102-if00-port0";
        port->setEditText(path);
        // The port box sits in this button's menu, so it becomes visible, and gets its real width,
        // only once the menu is open.
        auto* button = child<QToolButton>(window.get(), "dxBarLargeButtonUartSwitch");
        // popup() returns at once, unlike exec(), so the test can go on while the menu is open.
        button->menu()->popup(button->mapToGlobal(QPoint(0, button->height())));
        QTRY_VERIFY(port->isVisible());
        // Compared with the width of the text in the box's own font, so the check holds for
        // whatever font is in use.
        QVERIFY2(port->width() >= port->fontMetrics().horizontalAdvance(path),
                 qPrintable(QString::number(port->width())));
        QCOMPARE(port->toolTip(), path);
        button->menu()->close();
    }

    void splittersNeverCollapse()
    {
        CreateSettings(cfgIni);
        auto window = openWindow();
        auto* log = child<QGroupBox>(window.get(), "cxGroupBoxLog");
        QWidget* handle = child<QWidget>(window.get(), "cxSplitter3");
        QVERIFY(child<QWidget>(window.get(), "cxSplitter4"));
        // Drag the handle to the window's right edge, then click it: the log keeps its minimum.
        const QPoint start = handle->rect().center();
        // Press, move and release are sent to the handle itself, as in a drag that starts at its
        // middle.
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        // Built by hand to look like a move within a drag: no button caused it, but the left one
        // is held down. The 2000 pixels are far more than the log's width, so the drag runs
        // against the minimum.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(2000, 0)),
                         handle->mapToGlobal(QPointF(start + QPoint(2000, 0))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(2000, 0));
        QTest::mouseClick(handle, Qt::LeftButton);
        QVERIFY(log->isVisible());
        // 80 is the minimum width; a collapsed log would have 0 or be hidden.
        QCOMPARE(log->width(), 80);
        // A double click must not collapse the log either, just like the single click before.
        QTest::mouseDClick(handle, Qt::LeftButton);
        QCOMPARE(log->width(), 80);
    }

    // Exports a filled panel, changes it, imports the file and expects the first state back.
    void panelGoesToAProfileAndComesBack()
    {
        CreateSettings(cfgIni);
        auto window = openWindow();
        auto* panel = window->findChild<TLoraPanel*>();
        // Each answer is split at its first colon: "UART:9600,8,1,EVEN,NFC" becomes the name
        // "UART" and the value "9600,8,1,EVEN,NFC".
        for (const QString answer : {"WMODE:FP", "PMODE:RUN", "UART:9600,8,1,EVEN,NFC", "SPD:3", "CH:12",
                                     "FEC:ON", "PWR:17", "ADDR:300"})
            panel->FillFromQuery(answer.section(':', 0, 0), answer.section(':', 1));
        // The reference for the comparison at the end, taken before anything is exported.
        const QStringList shown = setLines(panel);

        const QString profile = QDir::currentPath() + "/line-7";
        // The name is given without an ending; the export has to add ".profile", as the name
        // opened below shows.
        chooseFile(profile);
        child<QAction>(window.get(), "ActionProfileExport")->trigger();
        QFile file(profile + ".profile");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.contains("CH=12\n") && text.contains("UART=9600,8,1,EVEN,NFC\n"), qPrintable(text));
        // The same object is opened again below for appending, which needs it closed first.
        file.close();
        QVERIFY(MainLogText(window.get()).contains(file.fileName()));

        // Edited by hand: a unit variable counts from the first module.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
        // A line that starts with # must not disturb the import or change a value.
        file.write("# next batch\n");
        file.close();
        // Moves the channel away from 12, so the import has something to bring back; without this
        // the last check would pass even if nothing were read.
        panel->FillFromQuery("CH", "99");
        chooseFile(file.fileName());
        child<QAction>(window.get(), "ActionProfileImport")->trigger();
        QCOMPARE(setLines(panel), shown);
    }

    // The first line is wrong, and the panel must keep its old values instead of taking over part
    // of the file.
    void badProfileIsShownWithItsLineAndChangesNothing()
    {
        CreateSettings(cfgIni);
        auto window = openWindow();
        auto* panel = window->findChild<TLoraPanel*>();
        panel->FillFromQuery("CH", "12");
        writeFile("bad.profile", "CH=200\nADDR={n+7}\n");
        QString message;
        // The callback runs while the import below is still under way, so the local message it
        // refers to is still alive.
        chooseFile(QDir::currentPath() + "/bad.profile", [&message](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            QVERIFY(box);
            message = box->text();
            // Closes the box, otherwise the import would not return to the test.
            box->accept();
        });
        child<QAction>(window.get(), "ActionProfileImport")->trigger();
        QVERIFY2(message.contains("line 1"), qPrintable(message));
        // The channel set before the import is still there.
        QVERIFY(setLines(panel).contains("CH=12"));
    }
};

// Makes the main() that runs the tests; the .moc include has to follow because the class with
// Q_OBJECT is defined in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
