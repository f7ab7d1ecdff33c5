// The LoRa parameter panel: enable rules, key filters, filling from answers, the one-key set texts.
#include "uLoraPanel.h"
#include "uPanelInput.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>
#include <memory>

// One shown TLoraPanel is fed in the ways the program uses it: answers through FillFromQuery(),
// clicks and typed keys. The outcome is read from the named controls or, through setLines(), from
// the texts a one-key set would send. init() builds a fresh panel for each test and each data row,
// so no value carries over. The profile test reuses the rows of oneKeySetTexts_data(), and the
// rules for typed characters, inserted text and overflowing boxes are also tested as plain
// functions without the panel.
class TestLoraPanel : public QObject
{
    Q_OBJECT

    std::unique_ptr<TLoraPanel> panel;

    // Finds a control by object name and type. A wrong name or a wrong type both give null, and
    // that ends the run with the name instead of crashing later. Usable once init() has made the
    // panel.
    template <typename T> T* child(const char* name) const
    {
        T* found = panel->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no control named %s", name);
        return found;
    }
    QRadioButton* radio(const char* name) const { return child<QRadioButton>(name); }
    QLineEdit* box(const char* name) const { return child<QLineEdit>(name); }
    QComboBox* combo(const char* name) const { return child<QComboBox>(name); }

    // Flattens the set texts to "WORD=text" and keeps the panel's order, so comparing the lists
    // checks the order of the parameters too.
    QStringList setLines() const
    {
        QStringList lines;
        for (const TLoraPanel::TSetText& text : panel->OneKeySetTexts())
            lines << text.first + "=" + text.second;
        return lines;
    }

private slots:
    void init()
    {
        panel = std::make_unique<TLoraPanel>();
        // The panel has to be shown: isVisible() is false for any child of a hidden window, and
        // the clicks and keys below need a shown one.
        panel->show();
    }

    void startsWithTheDependentControlsDisabled()
    {
        // The box already has its default while it is disabled.
        QCOMPARE(box("cxtxtdtRSNUM")->text(), QString("3"));
        for (const char* name : {"rbModeOn", "rbModeOff", "rbMaster", "rbSlave"})
            QVERIFY2(!radio(name)->isEnabled(), name);
        for (const char* name : {"cxtxtdtRSNUM", "cxtxtdtSLOT", "cxtxtdtWTM"})
            QVERIFY2(!box(name)->isEnabled(), name);
        QCOMPARE(box("cxtxtdtSLOT")->placeholderText(), QString("[ 500-30000 ]"));
        // Means something only because init() has shown the panel; the key box is hidden in its
        // own right.
        QVERIFY(!box("cxtxtdtKEY")->isVisible());
    }

    void rulesFollowClicksAndFilledValues()
    {
        // Filling from an answer has to apply the enable rules just as a click does.
        panel->FillFromQuery("WMODE", "TRANS");
        QVERIFY(radio("rbTRANS")->isChecked());
        QVERIFY(radio("rbModeOn")->isEnabled());
        QVERIFY(child<QLabel>("cxlblmasterslave")->isEnabled());
        QVERIFY(!radio("rbMaster")->isEnabled()); // ON not yet checked

        // ON is now both checked and enabled, which opens the master/slave choice and the slot
        // box.
        QTest::mouseClick(radio("rbModeOn"), Qt::LeftButton);
        QVERIFY(radio("rbMaster")->isEnabled());
        QVERIFY(box("cxtxtdtSLOT")->isEnabled());

        // FP disables ON, and that in turn disables what hangs on ON, although nobody touched ON
        // itself.
        QTest::mouseClick(radio("rbFP"), Qt::LeftButton);
        QVERIFY(!radio("rbModeOn")->isEnabled());
        QVERIFY(!radio("rbMaster")->isEnabled()); // ON is checked but no longer enabled

        panel->FillFromQuery("PMODE", "WU");
        QVERIFY(box("cxtxtdtWTM")->isEnabled());
        // The word is in small letters here and still finds its parameter. RUN needs no wake
        // interval, so its box closes again.
        panel->FillFromQuery("pmode", "RUN");
        QVERIFY(!box("cxtxtdtWTM")->isEnabled());
    }

    void answersFillTheirFields_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("shows"); // checked radio button, or a box's or list's text

        QTest::newRow("FP work mode") << "WMODE"
                                      << "FP"
                                      << "rbFP"
                                      << "checked";
        // A resend count of 0 stands for "off", so it selects a radio button and is not written to
        // the number box.
        QTest::newRow("resend 0 is master/slave off") << "RSNUM"
                                                      << "0"
                                                      << "rbModeOff"
                                                      << "checked";
        // A count other than 0 goes into the box.
        QTest::newRow("resend 10 is on with 10") << "RSNUM"
                                                 << "10"
                                                 << "cxtxtdtRSNUM"
                                                 << "10";
        QTest::newRow("TMODE 0 is slave") << "TMODE"
                                          << "0"
                                          << "rbSlave"
                                          << "checked";
        QTest::newRow("TMODE 1 is master") << "TMODE"
                                           << "1"
                                           << "rbMaster"
                                           << "checked";
        QTest::newRow("FEC ON") << "FEC"
                                << "ON"
                                << "rbFECOn"
                                << "checked";
        QTest::newRow("slot as received") << "SLOT"
                                          << "1500"
                                          << "cxtxtdtSLOT"
                                          << "1500";
        // Filled text is shown as it came, even when it is no number; the key filters apply to
        // typing.
        QTest::newRow("channel as received") << "CH"
                                             << "not checked"
                                             << "cxtxtdtCH"
                                             << "not checked";
        QTest::newRow("speed class 10") << "SPD"
                                        << "10"
                                        << "cbbSPD"
                                        << "10";
        // There is no entry 11, so the list goes to no selection. The empty text expected here is
        // that of its placeholder.
        QTest::newRow("speed class out of range selects none") << "SPD"
                                                               << "11"
                                                               << "cbbSPD"
                                                               << "";
        QTest::newRow("empty speed class selects none") << "SPD"
                                                        << ""
                                                        << "cbbSPD"
                                                        << "";
        QTest::newRow("UART baud") << "UART"
                                   << "115200,8,1,NONE,NFC"
                                   << "cbbBaud"
                                   << "115200";
        // The answer has five fields split by commas. In "9600,8,2,EVEN,485" the first is the
        // baud, the third the stop bits, the fourth the parity and the fifth the flow control.
        QTest::newRow("UART parity") << "UART"
                                     << "9600,8,2,EVEN,485"
                                     << "cbbParity"
                                     << "EVEN";
        QTest::newRow("UART stop bits") << "UART"
                                        << "9600,8,2,EVEN,485"
                                        << "cbbStop"
                                        << "2";
        QTest::newRow("UART flow control") << "UART"
                                           << "9600,8,2,EVEN,485"
                                           << "cbbFlowControl"
                                           << "485";
        // An unlisted baud leaves the index at -1 and is shown as the placeholder, so the user
        // still sees what the device reported.
        QTest::newRow("UART baud not in the list shows as text") << "UART"
                                                                 << "230400,8,1,NONE,NFC"
                                                                 << "cbbBaud"
                                                                 << "230400";
    }
    void answersFillTheirFields()
    {
        QFETCH(QString, word);
        QFETCH(QString, text);
        QFETCH(QString, control);
        QFETCH(QString, shows);
        panel->FillFromQuery(word, text);
        // Looked up as a plain QObject because the control's type changes from row to row; the
        // casts below find the right check.
        QObject* target = child<QObject>(qPrintable(control));
        // For a radio button "shows" is not compared. A list without a selection is judged by its
        // placeholder, so 230400 is expected there and not in currentText().
        if (auto* button = qobject_cast<QRadioButton*>(target))
            QVERIFY(button->isChecked());
        else if (auto* edit = qobject_cast<QLineEdit*>(target))
            QCOMPARE(edit->text(), shows);
        else if (auto* list = qobject_cast<QComboBox*>(target))
            QCOMPARE(list->currentIndex() >= 0 ? list->currentText() : list->placeholderText(), shows);
    }

    void fillingAPairClearsItFirst()
    {
        panel->FillFromQuery("WMODE", "FP");
        // An empty answer leaves neither button checked. Qt's exclusive radio buttons normally
        // keep one checked, so the panel has to clear the pair on purpose, or the old FP would
        // pass for an answer.
        panel->FillFromQuery("WMODE", "");
        QVERIFY(!radio("rbFP")->isChecked());
        QVERIFY(!radio("rbTRANS")->isChecked());
        panel->FillFromQuery("RSNUM", "0");
        QCOMPARE(box("cxtxtdtRSNUM")->text(), QString("3")); // unchanged by "off"
    }

    void uartWithoutFiveFieldsChangesNothing()
    {
        panel->FillFromQuery("UART", "9600,8,1,ODD,NFC");
        // Four fields instead of five: the answer is dropped whole, so the baud stays 9600 and the
        // parity ODD, with no mix of old and new.
        panel->FillFromQuery("UART", "115200,8,1,NONE");
        QCOMPARE(combo("cbbBaud")->currentText(), QString("9600"));
        QCOMPARE(combo("cbbParity")->currentText(), QString("ODD"));
    }

    void oneKeySetTexts_data()
    {
        QTest::addColumn<QStringList>("answers"); // WORD:text fed through the fill
        QTest::addColumn<QStringList>("lines");

        // The lines expected at the end of the full rows. They match the answers in common, with
        // "=" where those have ":".
        const QStringList tail = {
            "UART=115200,8,1,NONE,NFC", "SPD=5", "CH=20", "FEC=OFF", "PWR=20", "ADDR=7"};
        const QStringList common = {
            "UART:115200,8,1,NONE,NFC", "SPD:5", "CH:20", "FEC:OFF", "PWR:20", "ADDR:7"};
        // The complete case: TRANS with ON sends the resend count, the role and the slot between
        // WMODE and PMODE.
        QTest::newRow("TRANS, ON, master, RUN")
            << (QStringList{"WMODE:TRANS", "RSNUM:3", "TMODE:1", "SLOT:1000", "PMODE:RUN"} + common)
            << (QStringList{"WMODE=TRANS", "RSNUM=3", "TMODE=1", "SLOT=1000", "PMODE=RUN"} + tail);
        // TMODE:0 is filled in but not sent, since OFF disables the role. RSNUM=0 comes from the
        // OFF button; the number box still holds its 3.
        QTest::newRow("TRANS with OFF sends RSNUM 0 only")
            << (QStringList{"WMODE:TRANS", "RSNUM:0", "TMODE:0", "PMODE:RUN"} + common)
            << (QStringList{"WMODE=TRANS", "RSNUM=0", "PMODE=RUN"} + tail);
        // RSNUM, TMODE and SLOT belong to TRANS, so values filled in for them stay behind under
        // FP.
        QTest::newRow("FP sends none of the three")
            << (QStringList{"WMODE:FP", "RSNUM:3", "TMODE:1", "PMODE:RUN"} + common)
            << (QStringList{"WMODE=FP", "PMODE=RUN"} + tail);
        // WTM goes out with WU only; the RUN rows have no such line.
        QTest::newRow("WU sends the wake interval")
            << (QStringList{"WMODE:FP", "PMODE:WU", "WTM:2000"} + common)
            << (QStringList{"WMODE=FP", "PMODE=WU", "WTM=2000"} + tail);
        // Unknown is not sent as a default: the 3 preset in the resend box gives no line either.
        QTest::newRow("nothing read or chosen sends nothing") << QStringList{} << QStringList{};
        // An empty box gives no line at all, not "CH=". UART goes out whole or not at all, so
        // without baud and stop bits it is left out, and three lines remain.
        QTest::newRow("empty boxes, no FEC choice, a UART field missing: left out")
            << QStringList{"WMODE:FP", "PMODE:WU", "WTM:", "UART:,8,,NONE,NFC",
                           "SPD:5",    "CH:",      "PWR:", "ADDR:"}
            << QStringList{"WMODE=FP", "PMODE=WU", "SPD=5"};
    }
    void oneKeySetTexts()
    {
        QFETCH(QStringList, answers);
        QFETCH(QStringList, lines);
        // Splits at the first colon: "SPD:5" gives "SPD" and "5", and "WTM:" gives "WTM" and an
        // empty text.
        for (const QString& answer : answers)
            panel->FillFromQuery(answer.section(':', 0, 0), answer.section(':', 1));
        QCOMPARE(setLines(), lines);
    }

    // A profile taken from the panel and shown in a fresh one gives the same set.
    void profileValuesComeBackThroughApplyProfile_data() { oneKeySetTexts_data(); }
    void profileValuesComeBackThroughApplyProfile()
    {
        QFETCH(QStringList, answers);
        QFETCH(QStringList, lines);
        for (const QString& answer : answers)
            panel->FillFromQuery(answer.section(':', 0, 0), answer.section(':', 1));
        // Taken before the panel is replaced, since the values have to outlive the panel they come
        // from.
        const TParamValues values = panel->ProfileValues();
        // What is unknown is left out of the profile and not kept as an empty text.
        QVERIFY(!values.values().contains(QString()));
        // A fresh panel holds none of the filled values, so what setLines() gives below can come
        // from the profile alone.
        panel = std::make_unique<TLoraPanel>();
        panel->ApplyProfile(values);
        QCOMPARE(setLines(), lines);
    }

    void keyFiltersSwallowWhatTheBoxCannotTake()
    {
        QLineEdit* channel = box("cxtxtdtCH");
        channel->setFocus();
        // The letter and the minus are swallowed one by one, and 1, 2 and 7 remain.
        QTest::keyClicks(channel, "1a2-7");
        QCOMPARE(channel->text(), QString("127"));
        QTest::keyClick(channel, Qt::Key_Backspace);
        // After the backspace the box has "12"; the 8 would make 128, above the highest channel
        // 127, so it is refused.
        QTest::keyClicks(channel, "8");
        QCOMPARE(channel->text(), QString("12")); // 128 is no channel
        // A dot counts as a number character, and "12." is not over the limit.
        QTest::keyClicks(channel, ".");
        QCOMPARE(channel->text(), QString("12."));
    }

    // A digit that would make a full box overflow is refused, never empties the box; the usual
    // editing keys work there.
    void fullBoxKeepsItsTextAndEditingKeysWork()
    {
        QLineEdit* channel = box("cxtxtdtCH");
        QTest::mouseClick(channel, Qt::LeftButton);
        QTest::keyClicks(channel, "127");
        // With nothing selected, the 8 would be added at the end and make 1278.
        QTest::keyClick(channel, Qt::Key_8);
        QCOMPARE(channel->text(), QString("127"));
        // Control keys reach the filter as control characters, Ctrl+A as 1, Ctrl+C as 3 and Ctrl+V
        // as 22, and have to pass even when the box is full.
        QTest::keyClick(channel, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(channel->selectedText(), QString("127"));
        QTest::keyClick(channel, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("127"));
        QTest::keyClick(channel, Qt::Key_9); // replaces the selection: 9 is a channel
        QCOMPARE(channel->text(), QString("9"));
        QTest::keyClick(channel, Qt::Key_V, Qt::ControlModifier); // 9127 would not be one
        QCOMPARE(channel->text(), QString("9"));
        QTest::keyClick(channel, Qt::Key_Home);
        // Removes the single 9, so the same paste that was refused before now fits.
        QTest::keyClick(channel, Qt::Key_Delete);
        QCOMPARE(channel->text(), QString());
        QTest::keyClick(channel, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(channel->text(), QString("127"));

        QLineEdit* resend = box("cxtxtdtRSNUM");
        // Enabled by hand because a fresh panel has this box disabled, and a disabled box takes no
        // keys.
        resend->setEnabled(true);
        resend->setText("10");
        QTest::mouseClick(resend, Qt::LeftButton);
        // Puts the cursor behind "10", so that the next key would make 101, above the limit of 10.
        QTest::keyClick(resend, Qt::Key_End);
        QTest::keyClick(resend, Qt::Key_1);
        QCOMPARE(resend->text(), QString("10"));
    }

    void forgottenValuesShowUnknownAndSendNothing()
    {
        // Fills in a full set first, so that an empty result below comes from forgetting and not
        // from values that were never there.
        for (const QString& answer :
             QStringList{"WMODE:TRANS", "RSNUM:3", "TMODE:1", "SLOT:1000", "PMODE:RUN",
                         "UART:115200,8,1,NONE,NFC", "SPD:5", "CH:20", "FEC:ON", "PWR:20", "ADDR:7"})
            panel->FillFromQuery(answer.section(':', 0, 0), answer.section(':', 1));
        panel->ForgetValues();
        QCOMPARE(setLines(), QStringList());
        QVERIFY(box("cxtxtdtCH")->text().isEmpty());
        QCOMPARE(combo("cbbBaud")->currentIndex(), -1);
        // The placeholder has to be emptied as well as the selection, because an unlisted baud is
        // shown through it.
        QVERIFY(combo("cbbBaud")->placeholderText().isEmpty());
        // Neither button may stay checked: OFF would be a claim about the device, not "unknown".
        QVERIFY(!radio("rbFECOn")->isChecked() && !radio("rbFECOff")->isChecked());
    }

    // ",8,,NONE,NFC" reports no baud and no stop bits: nothing is selected for them (an empty
    // text is found in every entry, so it once chose 1200).
    void uartFieldLeftEmptySelectsNothing()
    {
        panel->FillFromQuery("UART", ",8,,NONE,NFC");
        QCOMPARE(combo("cbbBaud")->currentIndex(), -1);
        QCOMPARE(combo("cbbStop")->currentIndex(), -1);
        // The fields that are present are still shown; a gap costs its own list only.
        QCOMPARE(combo("cbbParity")->currentText(), QString("NONE"));
        // The gap also keeps UART out of the set texts, so no half-filled line is sent.
        for (const QString& line : setLines())
            QVERIFY2(!line.startsWith("UART"), qPrintable(line));
    }

    // The numbers are the start of the selection, its length and the cursor. With length 0 the
    // text goes in at the cursor: "8" at 3 gives 1278. With start 1 and length 1 the 2 is
    // replaced, which gives 107.
    void insertedTextReplacesTheSelectionOrGoesInAtTheCursor()
    {
        QCOMPARE(TextAfterInsert("127", 0, 0, 3, "8"), QString("1278"));
        QCOMPARE(TextAfterInsert("127", 0, 3, 3, "9"), QString("9"));
        QCOMPARE(TextAfterInsert("127", 1, 1, 2, "0"), QString("107"));
        QCOMPARE(TextAfterInsert("12", 0, 0, 0, "3"), QString("312"));
    }

    // "hex" and "length" describe the key box at the moment of typing; "number" and "key" are the
    // expected answers of the two rules to the same character.
    void typedCharacterRules_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("hex");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("number");
        QTest::addColumn<bool>("key");
        QTest::newRow("digit") << "7" << true << 0 << true << true;
        QTest::newRow("dot") << "." << false << 0 << true << true;
        QTest::newRow("hex letter") << "f" << true << 0 << false << true;
        QTest::newRow("letter beyond hex") << "g" << true << 0 << false << false;
        QTest::newRow("letter as text") << "g" << false << 0 << false << true;
        QTest::newRow("minus") << "-" << false << 0 << false << false;
        // The key holds 32 characters in hex and 16 as text, the same 16 bytes, since a byte takes
        // two hex digits.
        QTest::newRow("full hex key refuses more") << "A" << true << 32 << false << false;
        QTest::newRow("full text key refuses more") << "A" << false << 16 << false << false;
        QTest::newRow("text key with room") << "A" << false << 15 << false << true;
        // Backspace adds nothing, so a full box must not refuse it, or the user could no longer
        // correct the key.
        QTest::newRow("backspace on a full key") << QString(QChar(8)) << true << 32 << true << true;
        // Paste does add text, so a full key box refuses it, while the number rule lets this
        // character through.
        QTest::newRow("paste on a full key") << QString(QChar(22)) << true << 32 << true << false;
        QTest::newRow("select all") << QString(QChar(1)) << true << 32 << true << true;
        QTest::newRow("copy") << QString(QChar(3)) << false << 16 << true << true;
        QTest::newRow("delete") << QString(QChar(127)) << false << 16 << true << true;
    }
    void typedCharacterRules()
    {
        QFETCH(QString, typed);
        QFETCH(bool, hex);
        QFETCH(int, length);
        QFETCH(bool, number);
        QFETCH(bool, key);
        // The number rule looks at the character alone; "hex" and "length" matter to the key box
        // only.
        QCOMPARE(NumberBoxTakes(typed.at(0)), number);
        QCOMPARE(KeyBoxTakes(typed.at(0), hex, length), key);
    }

    void boxOverflowRules()
    {
        // The highest resend count is 10, so 10 still fits and 11 does not.
        QVERIFY(!ResendBoxOverflows("10"));
        QVERIFY(ResendBoxOverflows("11"));
        QVERIFY(ResendBoxOverflows("100"));
        // A trailing dot does not make the box overflow, so typing can go on.
        QVERIFY(!ResendBoxOverflows("1."));
        QVERIFY(!ChannelBoxOverflows("127"));
        QVERIFY(ChannelBoxOverflows("128"));
        QVERIFY(ChannelBoxOverflows("1234"));
    }

    void hexBoxConvertsTheKey()
    {
        QLineEdit* key = box("cxtxtdtKEY");
        key->setText("AB");
        // Ticking the box turns the text into the hex of its characters: A is 41 and B is 42.
        child<QCheckBox>("cxchckbxDataEWord")->click();
        QCOMPARE(key->text(), QString("4142"));
        child<QCheckBox>("cxchckbxDataEWord")->click();
        QCOMPARE(key->text(), QString("AB"));
        child<QCheckBox>("cxchckbxDataEWord")->click();
        // setText() goes past the key filter, which would have refused the G in hex.
        key->setText("4G");
        child<QCheckBox>("cxchckbxDataEWord")->click();
        // "4G" is no hex pair, so it cannot be turned back into text, and the box is emptied.
        QCOMPARE(key->text(), QString());
    }
};

QTEST_MAIN(TestLoraPanel)
#include "tst_lorapanel.moc"
