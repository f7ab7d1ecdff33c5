// The window as a technician meets it on a laptop screen, driven with keys and clicks on its real
// controls, in English and in Chinese: the keyboard focus stays where it was put, Clear and the saved
// log keep the technician's work, script files load whole and their rows stay, and the window, its
// status bar and its network mode fit the screen.
// CTest runs this once per screen size.
#include "WindowFixture.h"
#include "uAppStyle.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeView>

class TestWindowPerson : public QObject
{
    Q_OBJECT

    TWindowFixture fx;

    template <typename T> T* child(const char* name) const { return fx.Child<T>(name); }

    static QRect availableArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // The control's rectangle on the screen.
    static QRect onScreen(const QWidget* control)
    {
        return QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
    }

    // The window in the test's language, active, on a simulated module when asked.
    void openActive(bool onSimulator = false)
    {
        QFETCH_GLOBAL(int, locale);
        IniSys->SystemLocale = locale;
        if (onSimulator)
            fx.OpenOnSimulator();
        else
            fx.Open();
        fx.Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fx.Window.get()));
    }

    // The window's frame, its smallest size and the given controls all lie on the screen.
    void verifyFits(const QList<const char*>& wholeOnScreen)
    {
        const QRect area = availableArea();
        QTRY_VERIFY2(area.contains(fx.Window->frameGeometry()),
                     qPrintable(QStringLiteral("frame %1,%2 %3x%4 on %5x%6")
                                    .arg(fx.Window->frameGeometry().x())
                                    .arg(fx.Window->frameGeometry().y())
                                    .arg(fx.Window->frameGeometry().width())
                                    .arg(fx.Window->frameGeometry().height())
                                    .arg(area.width())
                                    .arg(area.height())));
        const QSize smallest = fx.Window->minimumSizeHint().expandedTo(fx.Window->minimumSize());
        QVERIFY2(smallest.width() <= area.width() && smallest.height() <= area.height(),
                 qPrintable(QStringLiteral("smallest %1x%2").arg(smallest.width()).arg(smallest.height())));
        for (const char* name : wholeOnScreen) {
            const QWidget* control = child<QWidget>(name);
            const QRect at = onScreen(control);
            QVERIFY2(control->isVisible() && area.contains(at), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                                                                               .arg(name)
                                                                               .arg(at.x())
                                                                               .arg(at.y())
                                                                               .arg(at.width())
                                                                               .arg(at.height())));
        }
    }

    // Kept in the test's folder, to be looked at.
    void screenshot(const QString& name) const
    {
        QFETCH_GLOBAL(int, locale);
        fx.Window->grab().save(QStringLiteral("%1/%2-%3.png").arg(QDir::currentPath(), name).arg(locale));
    }

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<int>("locale");
        QTest::newRow("English") << 0;
        QTest::newRow("Chinese") << 2052;
    }
    void initTestCase() { ApplyAppStyle(*qApp); }
    void init()
    {
        QFile::remove(QCoreApplication::applicationDirPath() + "/Language.ini");
        fx.Prepare();
    }
    void cleanup() { fx.Release(); }

    // Space on a button that works for a moment leaves the focus on that button: a second Space
    // repeats the step instead of pressing whatever button comes next.
    void focusStaysOnTheButtonPressed()
    {
        openActive(true);
        auto* sendBox = child<QPlainTextEdit>("cxRichEditSend");
        sendBox->setFocus();
        QTest::keyClicks(sendBox, "AT+VER");

        auto* send = child<QToolButton>("cxButton9");
        QVERIFY(TabTo(send));
        QTest::keyClick(send, Qt::Key_Space);
        QCOMPARE(QApplication::focusWidget(), send);
        QTest::keyClick(send, Qt::Key_Space);
        QCOMPARE(QApplication::focusWidget(), send);
        QCOMPARE(sendBox->toPlainText(), QString("AT+VER"));
        QTRY_COMPARE(fx.Log().count("AT+VER"), 2);

        auto* enter = child<QToolButton>("dxBarLargeButtonEnCfg");
        QVERIFY(TabTo(enter));
        QTest::keyClick(enter, Qt::Key_Space);
        QCOMPARE(QApplication::focusWidget(), enter);
        QTRY_VERIFY_WITH_TIMEOUT(fx.Log().contains("Enter config mode Succeed"), 3000);

        auto* query = child<QToolButton>("dxBarLargeButtonUartQuery");
        QVERIFY(TabTo(query));
        QTest::keyClick(query, Qt::Key_Space);
        QCOMPARE(QApplication::focusWidget(), query);
        QVERIFY(!fx.Log().contains("AT+ENTM"));

        // Search pauses for a moment on a timer: the focus comes back to it when the pause ends.
        fx.Trigger("ActionUseUdp");
        sendBox->setFocus();
        auto* search = child<QToolButton>("dxBarLargeButtonSearch");
        QTRY_VERIFY(search->isVisible());
        QVERIFY(TabTo(search));
        QTest::keyClick(search, Qt::Key_Space);
        QVERIFY(!search->isEnabled());
        QTRY_VERIFY(search->isEnabled());
        QCOMPARE(QApplication::focusWidget(), search);
    }

    // Clear empties the log and keeps the typed text; Ctrl+S first keeps the log in a file, each
    // head line with its time, the date on the first line.
    void clearKeepsTheSendBoxAndTheLogSavesWithItsTimes()
    {
        openActive(true);
        auto* sendBox = child<QPlainTextEdit>("cxRichEditSend");
        sendBox->setPlainText("AT+NID");
        QTest::mouseClick(child<QToolButton>("cxButton9"), Qt::LeftButton);
        QTRY_VERIFY(fx.Log().contains("AT+NID"));

        const QString fileName = fx.Folder + "/saved-log.txt";
        QStringList clipped;
        WhenModalShows([fileName, &clipped](QWidget* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            if (!files) {
                QMetaObject::invokeMethod(dialog, "reject");
                return;
            }
            files->grab().save(QDir::currentPath() + "/save-log-dialog.png");
            // The size, type and date columns show their whole headings.
            const QHeaderView* header = FindControl<QTreeView>(files, "treeView")->header();
            for (int column = 1; column < header->count(); ++column)
                if (header->sectionSize(column) < header->sectionSizeHint(column))
                    clipped << header->model()->headerData(column, Qt::Horizontal).toString();
            FindControl<QLineEdit>(files, "fileNameEdit")->setText(fileName);
            static_cast<QDialog*>(files)->accept();
        });
        QTest::keyClick(fx.Window.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(", ")));
        QFile saved(fileName);
        QVERIFY(saved.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList lines = QString::fromUtf8(saved.readAll()).split('\n');
        QVERIFY2(
            QRegularExpression(" \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(lines.first()).hasMatch(),
            qPrintable(lines.first()));
        QVERIFY2(lines.first().contains(fx.Window->windowTitle()), qPrintable(lines.first()));
        const qsizetype sent = lines.indexOf("AT+NID");
        QVERIFY2(sent > 1, qPrintable(lines.join('\n')));
        QVERIFY2(QRegularExpression("^>\\[Tx ->\\].*\\[\\d\\d:\\d\\d:\\d\\d:\\d{3}\\]")
                     .match(lines.at(sent - 1))
                     .hasMatch(),
                 qPrintable(lines.at(sent - 1)));
        QVERIFY(fx.Log().contains(QDir::toNativeSeparators(fileName))); // the log says where it went

        QTest::mouseClick(child<QToolButton>("cxButton10"), Qt::LeftButton);
        QCOMPARE(fx.Log(), QString());
        QCOMPARE(sendBox->toPlainText(), QString("AT+NID"));
    }

    // The window opens inside the screen, frame and all, and stays there in network mode, its log
    // and Send button whole on the screen.
    void windowFitsTheScreenInBothModes()
    {
        openActive();
        verifyFits({"cxButton9", "cxButton10", "cxRichEditLog", "btnSet"});
        screenshot("serial");
        fx.Trigger("ActionUseUdp");
        verifyFits({"cxButton9", "cxButton10", "cxRichEditLog", "cxGroupBoxDevs"});
        screenshot("network");
    }

    // A long outcome shows what fits in the status bar, all of it in the tooltip and the log; the
    // window keeps its width and can still shrink to the screen.
    void longOutcomeElidesInTheStatusBar()
    {
        openActive();
        const int width = fx.Window->width();
        const QString port = "/dev/ttyUSB7-" + QString(200, 'x');
        child<QComboBox>("dxBarComboCommName")->setEditText(port);
        QTest::mouseClick(child<QToolButton>("dxBarLargeButtonUartSwitch"), Qt::LeftButton,
                          Qt::KeyboardModifiers(), QPoint(10, 10));
        // The failed open offers the settings again.
        QTRY_VERIFY(QApplication::activePopupWidget());
        QApplication::activePopupWidget()->close();

        // The port's own lines and the diagnosis speak the window's language.
        QFETCH_GLOBAL(int, locale);
        const QString noSuchPort = locale == 2052 ? "无此串口：" : "No such port: ";
        const QString openFailure = locale == 2052 ? " 打开失败 " : " Open Failure ";
        QVERIFY2(fx.Log().contains(port + openFailure), qPrintable(fx.Log()));
        auto* outcome = child<QLabel>("StatusOutcome");
        QVERIFY2(outcome->toolTip().startsWith(noSuchPort + port), qPrintable(outcome->toolTip()));
        QVERIFY(fx.Log().contains(outcome->toolTip()));
        QVERIFY2(outcome->text().endsWith(QChar(0x2026)), qPrintable(outcome->text()));
        QVERIFY(outcome->text().size() < outcome->toolTip().size());
        QCOMPARE(fx.Window->width(), width);
        verifyFits({"cxButton9", "cxRichEditLog"});
        // In the narrow log the long line wraps, so all of it is in view.
        QCOMPARE(child<QPlainTextEdit>("cxRichEditLog")->horizontalScrollBar()->maximum(), 0);
        screenshot("long-outcome");
    }

    // A port with a long path, open: the status bar's port field shortens its text too.
    void longPortPathShortensInTheStatusBar()
    {
        openActive(true);
        const int width = fx.Window->width();
        fx.Trigger("ActionUartClose");
        QTRY_VERIFY(QApplication::activePopupWidget());
        QApplication::activePopupWidget()->close();
        const QString longPath = fx.Folder + "/" + QString(150, 'p');
        QVERIFY(QFile::link(fx.Simulator.PortPath(), longPath));
        child<QComboBox>("dxBarComboCommName")->setEditText(longPath);
        fx.Trigger("ActionUartOpen");
        auto* port = child<QLabel>("StatusPort");
        QTRY_VERIFY2(port->toolTip().contains(longPath), qPrintable(port->toolTip()));
        QVERIFY2(port->text().endsWith(QChar(0x2026)), qPrintable(port->text()));
        QCOMPARE(fx.Window->width(), width);
        verifyFits({"cxButton9", "cxRichEditLog", "btnSet"});
    }

    // The window opens where it was left, while that place is on a screen; a place off every
    // screen gives the default place inside the screen.
    void geometryComesBackWhereItFits()
    {
        openActive();
        const QRect left(40, 50, 900, 600);
        fx.Window->setGeometry(left);
        QTRY_COMPARE(fx.Window->geometry(), left);
        fx.Window.reset(); // written to SoftCfg.ini
        openActive();
        QTRY_COMPARE(fx.Window->geometry(), left);

        fx.Window->setGeometry(QRect(availableArea().right() + 100, 50, 900, 600));
        fx.Window.reset();
        openActive();
        verifyFits({"cxButton9", "cxRichEditLog", "btnSet"});
    }

    // A script saved and then appended to (48 rows) loads whole through the file box; hiding the
    // panel keeps the rows.
    void scriptRowsLoadAndStayWhileHidden()
    {
        openActive();
        const QString script = fx.Folder + "/saved-twice.ini";
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (int k = 0; k < 48; ++k)
            file.write(QStringLiteral("true|AT+W%1|false|true|%2\r\n").arg(k % 24).arg(k).toUtf8());
        file.close();

        auto* entry = child<QToolButton>("cxButtonImport");
        QTest::mouseClick(entry, Qt::LeftButton);
        QTRY_VERIFY(child<QWidget>("cxGroupBoxImport")->isVisible());
        QStringList boxes; // any message box on the way
        WhenModalShows([script, &boxes](QWidget* dialog) {
            if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
                FindControl<QLineEdit>(files, "fileNameEdit")->setText(script);
                static_cast<QDialog*>(files)->accept();
                return;
            }
            boxes << dialog->objectName();
            QMetaObject::invokeMethod(dialog, "reject");
        });
        auto* fileBox = child<QComboBox>("cxComboBoxImport");
        QTest::mousePress(fileBox, Qt::LeftButton);
        QVERIFY(boxes.isEmpty());
        const auto command = [this](int k) {
            return child<QWidget>(qPrintable(QString("C%1").arg(k)))
                ->findChild<QLineEdit*>("cxTextEditCommand")
                ->text();
        };
        QCOMPARE(command(47), QString("AT+W23"));
        QCOMPARE(command(24), QString("AT+W0"));

        QTest::mouseClick(entry, Qt::LeftButton);
        QVERIFY(!child<QWidget>("cxGroupBoxImport")->isVisible());
        QTest::mouseClick(entry, Qt::LeftButton);
        QTRY_VERIFY(child<QWidget>("cxGroupBoxImport")->isVisible());
        QCOMPARE(command(47), QString("AT+W23"));
        verifyFits({"cxButton9", "cxRichEditLog", "cxButtonRun"});
        screenshot("script-rows");
    }
};

QTEST_MAIN(TestWindowPerson)
#include "tst_window_person.moc"
