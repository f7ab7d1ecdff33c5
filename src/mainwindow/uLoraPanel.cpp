/*
 * Builds a form for the settings of a LoRa module, fills it from the module's answers and turns
 * the shown values back into pairs of command word and text. FillFromQuery() maps one answer to
 * its controls, OneKeySetTexts() reads the controls in a fixed order, and the profile methods
 * carry the same pairs out and in. Toggled signals enable and disable dependent controls, whether
 * the user or code checks a button, and the pairs to send depend on that state. An unchecked pair,
 * an empty box or a list showing no text means that no value is known.
 */
#include "uLoraPanel.h"

#include "uOrder.h"
#include "uPanelInput.h"
#include "uPublic.h"
#include "uRadioGroup.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Returns the widget in its own type, so that creating, naming and assigning it fit in one
// expression.
template <typename T> T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel* label(const char* name, const QString& caption, bool enabled = true)
{
    auto* widget = named(new QLabel(caption), name);
    widget->setEnabled(enabled);
    return widget;
}

QLineEdit* textBox(const char* name, const QString& hint, bool enabled = true)
{
    auto* box = named(new QLineEdit, name);
    box->setPlaceholderText(hint);
    box->setEnabled(enabled);
    return box;
}

QComboBox* fixedList(const char* name, const QStringList& items)
{
    auto* combo = named(new QComboBox, name);
    combo->addItems(items);
    // addItems() selects the first entry of an empty list by itself. Without this line a value
    // nobody read would be shown, and sent by the one-key set.
    combo->setCurrentIndex(-1);
    return combo;
}

// A field's controls side by side; they stay children of the box that holds their caption, so the
// caption names them for assistive tools.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets)
{
    auto* layout = new QHBoxLayout;
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    // Takes the spare width, so the controls keep to the left.
    layout->addStretch(1);
    return layout;
}

// Leaves both buttons unchecked, the state that stands for no known value. It runs before an
// answer is shown, so an answer that names neither button does not leave the old choice standing.
// A button that was checked emits toggled here, so the enable rules follow.
void uncheckPair(QRadioButton* first, QRadioButton* second)
{
    // Exclusive radio buttons refuse to be unchecked; lift that for the moment.
    for (QRadioButton* button : {first, second})
        button->setAutoExclusive(false);
    first->setChecked(false);
    second->setChecked(false);
    for (QRadioButton* button : {first, second})
        button->setAutoExclusive(true);
}

// A fixed list shows a value it does not hold as a grey text in place of a selection; the one-key
// set sends what is shown.
void showText(QComboBox* combo, const QString& text)
{
    // findText() gives -1 for an unknown text, which clears the selection and lets the placeholder
    // show. For a known text the placeholder is emptied, so that shownText() cannot return an
    // outdated one later.
    const int index = combo->findText(text, Qt::MatchExactly);
    combo->setCurrentIndex(index);
    combo->setPlaceholderText(index >= 0 ? QString() : text);
}

// The counterpart of showText(): the selected entry or else the grey text. An empty result means
// the list has no value.
QString shownText(const QComboBox* combo)
{
    return combo->currentIndex() >= 0 ? combo->currentText() : combo->placeholderText();
}

// The first entry in list order that contains the text; shown as text when none does. An empty
// text is no value: nothing is selected.
void selectContaining(QComboBox* combo, const QString& text)
{
    if (text.isEmpty()) {
        showText(combo, text);
        return;
    }
    // For the parity list, "EVE" selects EVEN, while "MARK" is in no entry and ends up as grey
    // text.
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).contains(text)) {
            showText(combo, combo->itemText(i));
            return;
        }
    }
    showText(combo, text);
}

QChar typedCharacter(const QKeyEvent* key)
{
    // A Ctrl combination is the control character of its letter (Ctrl+A is 1, Ctrl+V is 22),
    // whatever text the platform attached to the event.
    if ((key->modifiers() & Qt::ControlModifier) && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z)
        return QChar(key->key() - Qt::Key_A + 1);
    // Backspace and Delete get fixed codes, so the filters do not depend on the text the event
    // carries.
    if (key->key() == Qt::Key_Backspace)
        return QChar(8);
    if (key->key() == Qt::Key_Delete)
        return QChar(127);
    // Without text the result is a null character, which typesNothing() takes as a key that types
    // nothing.
    return key->text().isEmpty() ? QChar() : key->text().at(0);
}

// Keys that move the cursor or the focus type nothing and always pass.
bool typesNothing(const QKeyEvent* key)
{
    // Tab needs its own test, since its event can carry a tab character and would otherwise reach
    // the character filters.
    return key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || typedCharacter(key).isNull();
}

// What a key press would put into the box: the typed character, or the clipboard for a paste.
QString insertedBy(QChar typed)
{
    // 22 is Ctrl+V, for which the whole clipboard text counts. Other codes below 32 insert
    // nothing, so they cannot overflow a box.
    if (typed == QChar(22))
        return QGuiApplication::clipboard()->text();
    return typed.unicode() >= 32 ? QString(typed) : QString();
}

} // namespace

TLoraPanel::TLoraPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LoraPanel"));
    // Has to come first: the two calls after it use the widgets it creates.
    BuildLayout();
    ConnectRules();
    InstallKeyFilters();
}

void TLoraPanel::BuildLayout()
{
    rbFP = named(new QRadioButton(QStringLiteral("FP")), "rbFP");
    rbTRANS = named(new QRadioButton(QStringLiteral("TRANS")), "rbTRANS");
    rbModeOn = named(new QRadioButton(QStringLiteral("ON")), "rbModeOn");
    rbModeOff = named(new QRadioButton(QStringLiteral("OFF")), "rbModeOff");
    rbMaster = named(new QRadioButton(QStringLiteral("主机")), "rbMaster");
    rbSlave = named(new QRadioButton(QStringLiteral("从机")), "rbSlave");
    rbRun = named(new QRadioButton(QStringLiteral("RUN")), "rbRun");
    rbWu = named(new QRadioButton(QStringLiteral("WU")), "rbWu");
    rbFECOn = named(new QRadioButton(QStringLiteral("ON")), "rbFECOn");
    rbFECOff = named(new QRadioButton(QStringLiteral("OFF")), "rbFECOff");
    // The enable rules run only when a button is toggled, so the controls they govern have to
    // start in the state that fits unchecked buttons. The same goes for the labels and boxes
    // created disabled below.
    for (QRadioButton* disabled : {rbModeOn, rbModeOff, rbMaster, rbSlave})
        disabled->setEnabled(false);

    cxlblmasterslave = label("cxlblmasterslave", QStringLiteral("主从模式："), false);
    cxlblMasOrSlave = label("cxlblMasOrSlave", QStringLiteral("主/从机："), false);
    cxlblNo = label("cxlblNo", QStringLiteral("重发次数(1~10)："), false);
    cxlblRepeatInternal = label("cxlblRepeatInternal", QStringLiteral("重发间隔："), false);
    cxLabel14 = label("cxLabel14", QStringLiteral("ms"), false);
    cxlblWarnInternal = label("cxlblWarnInternal", QStringLiteral("唤醒间隔："), false);
    cxLabel11 = label("cxLabel11", QStringLiteral("ms"), false);

    cxtxtdtRSNUM = textBox("cxtxtdtRSNUM", QStringLiteral("[ 1-10 ]"), false);
    // The only box that starts with a value. It is sent if the user chooses ON in TRANS mode
    // without changing it.
    cxtxtdtRSNUM->setText(QStringLiteral("3"));
    cxtxtdtSLOT = textBox("cxtxtdtSLOT", QStringLiteral("[ 500-30000 ]"), false);
    cxtxtdtWTM = textBox("cxtxtdtWTM", QStringLiteral("[ 500-10000 ]"), false);
    cxtxtdtCH = textBox("cxtxtdtCH", QStringLiteral("[ 0-127 ]"));
    cxtxtdtPWR = textBox("cxtxtdtPWR", QStringLiteral("[ 10-20 ]"));
    cxtxtdtADDR = textBox("cxtxtdtADDR", QStringLiteral("[ 0-65535 ]"));
    cxtxtdtKEY = textBox("cxtxtdtKEY", QStringLiteral("[(Hex) 16Bytes]"));
    cxchckbxDataEWord = named(new QCheckBox(QStringLiteral("Hex")), "cxchckbxDataEWord");

    // The entries of these lists are sent as they stand, so their texts are part of the commands
    // and not captions to translate.
    cbbBaud = fixedList("cbbBaud", {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"});
    cbbParity = fixedList("cbbParity", {"NONE", "EVEN", "ODD"});
    cbbData = fixedList("cbbData", {"8"});
    cbbStop = fixedList("cbbStop", {"1", "2"});
    cbbFlowControl = fixedList("cbbFlowControl", {"NFC", "485"});
    // FillFromQuery() selects by position, class minus one, so the entries must run from 1 upwards
    // without a gap.
    cbbSPD = fixedList("cbbSPD", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});

    // Each pair sits in its own group, so the pairs never exclude each other.
    const auto pair = [](QRadioButton* first, QRadioButton* second) {
        return new TRadioGroup(first, second);
    };
    auto* outer = new QVBoxLayout(this);
    auto* modeRow = new QGridLayout;
    QLabel* workMode = label("cxlblwkmode", QStringLiteral("工作模式："));
    // The buddy link also serves to reach the new group again when it is placed in the grid below.
    workMode->setBuddy(pair(rbFP, rbTRANS));
    cxlblmasterslave->setBuddy(pair(rbModeOn, rbModeOff));
    modeRow->addWidget(workMode, 0, 0, Qt::AlignRight);
    modeRow->addWidget(workMode->buddy(), 0, 1);
    modeRow->addWidget(cxlblmasterslave, 0, 2, Qt::AlignRight);
    modeRow->addWidget(cxlblmasterslave->buddy(), 0, 3);
    modeRow->setColumnStretch(1, 1);
    modeRow->setColumnStretch(3, 1);
    outer->addLayout(modeRow);

    auto* base = named(new QGroupBox(QStringLiteral("基本设置")), "cxGroupBoxBase");
    auto* baseGrid = new QGridLayout(base);
    int line = 0;
    // The caption's buddy is the field's first control: its mnemonic focuses it, and it names it.
    const auto addRow = [&line](QGridLayout* grid, QLabel* caption, std::initializer_list<QWidget*> field) {
        // Needs at least one control in the braces. A radio pair counts as one, because its group
        // widget stands for both buttons.
        caption->setBuddy(*field.begin());
        grid->addWidget(caption, line, 0, Qt::AlignRight);
        grid->addLayout(row(field), line, 1);
        ++line;
    };
    addRow(baseGrid, cxlblMasOrSlave, {pair(rbMaster, rbSlave)});
    addRow(baseGrid, cxlblNo, {cxtxtdtRSNUM});
    addRow(baseGrid, cxlblRepeatInternal, {cxtxtdtSLOT, cxLabel14});
    addRow(baseGrid, label("cxlblPowerMode", QStringLiteral("功耗模式：")), {pair(rbRun, rbWu)});
    addRow(baseGrid, cxlblWarnInternal, {cxtxtdtWTM, cxLabel11});
    addRow(baseGrid, label("cxlblBaud", QStringLiteral("波特率：")), {cbbBaud});
    addRow(baseGrid, label("cxlblPortParam", QStringLiteral("校验/数据/停止：")),
           {cbbParity, cbbData, cbbStop});
    addRow(baseGrid, label("cxlblFlowControl", QStringLiteral("流控：")), {cbbFlowControl});
    baseGrid->setColumnStretch(1, 1);
    // After the last addRow() the counter names the first free row. Stretching that one takes up
    // the spare height and keeps the fields together at the top.
    baseGrid->setRowStretch(line, 1);

    auto* lora = named(new QGroupBox(QStringLiteral("LoRa")), "cxGroupBox2");
    auto* loraGrid = new QGridLayout(lora);
    // addRow() holds the counter by reference, so it starts again at 0 for the second grid.
    line = 0;
    addRow(loraGrid, label("cxlblspeedclass", QStringLiteral("速率等级(1~10)：")), {cbbSPD});
    addRow(loraGrid, label("cxlblChannel", QStringLiteral("信道（0~127）：")), {cxtxtdtCH});
    addRow(loraGrid, label("cxlblTransmitPower", QStringLiteral("发射功率(10~20)：")),
           {cxtxtdtPWR, label("cxLabel1", QStringLiteral("db"))});
    addRow(loraGrid, label("cxlblAddr", QStringLiteral("目标地址：")), {cxtxtdtADDR});
    addRow(loraGrid, label("cxlblFEC", QStringLiteral("前向纠错：")), {pair(rbFECOn, rbFECOff)});
    // The data key is never sent nor filled; its row stays out of sight.
    QLabel* keyCaption = label("cxlblDataEWord", QStringLiteral("数据加密字："));
    addRow(loraGrid, keyCaption, {cxtxtdtKEY, cxchckbxDataEWord});
    // An explicit hide() lasts when the parent is shown later, so the row does not appear together
    // with the panel.
    for (QWidget* keyRow : std::initializer_list<QWidget*>{keyCaption, cxtxtdtKEY, cxchckbxDataEWord})
        keyRow->hide();
    loraGrid->setColumnStretch(1, 1);
    loraGrid->setRowStretch(line, 1);

    auto* groups = new QHBoxLayout;
    groups->addWidget(base, 1);
    groups->addWidget(lora, 1);
    outer->addLayout(groups);
    outer->addStretch(1);

    // Tab follows the reading order: the mode row, then the base settings, then the LoRa ones.
    const QList<QWidget*> tabOrder = {
        rbFP,   rbTRANS,   rbModeOn,   rbModeOff,   rbMaster,  rbSlave, cxtxtdtRSNUM, cxtxtdtSLOT,
        rbRun,  rbWu,      cxtxtdtWTM, cbbBaud,     cbbParity, cbbData, cbbStop,      cbbFlowControl,
        cbbSPD, cxtxtdtCH, cxtxtdtPWR, cxtxtdtADDR, rbFECOn,   rbFECOff};
    // setTabOrder() links two widgets at a time, so the 22 entries take 21 calls. It needs them in
    // the same window, which is why it runs after the layouts have given them their parents.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder.at(i - 1), tabOrder.at(i));

    for (QLineEdit* box : {cxtxtdtRSNUM, cxtxtdtSLOT, cxtxtdtWTM, cxtxtdtCH, cxtxtdtPWR, cxtxtdtADDR})
        box->setMaximumWidth(140);
    cxtxtdtKEY->setMinimumWidth(240);
    for (QComboBox* list : {cbbBaud, cbbParity, cbbFlowControl, cbbSPD})
        list->setMinimumWidth(90);
}

// --- Enable rules -----------------------------------------------------------------------------

void TLoraPanel::ConnectRules()
{
    // Toggled also fires when code checks a button, so filled values keep the rules in step.
    for (QRadioButton* workMode : {rbFP, rbTRANS})
        connect(workMode, &QRadioButton::toggled, this, &TLoraPanel::rbWKMODClick);
    for (QRadioButton* masterSlave : {rbModeOn, rbModeOff})
        connect(masterSlave, &QRadioButton::toggled, this, &TLoraPanel::UpdateResendEnabled);
    for (QRadioButton* power : {rbRun, rbWu})
        connect(power, &QRadioButton::toggled, this, &TLoraPanel::UpdateWakeEnabled);
    // Connected to clicked and not to toggled, so only a user's click converts the text; code that
    // sets the check box leaves it alone.
    connect(cxchckbxDataEWord, &QCheckBox::clicked, this, &TLoraPanel::cxchckbxDataEWordClick);
}

void TLoraPanel::rbWKMODClick()
{
    // The order matters: UpdateResendEnabled() looks at whether rbModeOn is enabled, which the
    // first call decides. The other way round it would judge by the previous work mode.
    UpdateMasterSlaveEnabled();
    UpdateResendEnabled();
}

void TLoraPanel::UpdateMasterSlaveEnabled()
{
    const bool trans = rbTRANS->isChecked();
    for (QWidget* widget : std::initializer_list<QWidget*>{cxlblmasterslave, rbModeOn, rbModeOff})
        widget->setEnabled(trans);
}

void TLoraPanel::UpdateResendEnabled()
{
    // Both conditions are needed: rbModeOn stays checked when the work mode leaves TRANS, but then
    // it is disabled and the resend fields must be too.
    const bool on = rbModeOn->isChecked() && rbModeOn->isEnabled();
    for (QWidget* widget :
         std::initializer_list<QWidget*>{cxlblMasOrSlave, rbMaster, rbSlave, cxlblNo, cxtxtdtRSNUM,
                                         cxlblRepeatInternal, cxtxtdtSLOT, cxLabel14})
        widget->setEnabled(on);
}

void TLoraPanel::UpdateWakeEnabled()
{
    // With neither power button checked the wake fields are disabled as well.
    const bool wake = rbWu->isChecked();
    for (QWidget* widget : std::initializer_list<QWidget*>{cxlblWarnInternal, cxtxtdtWTM, cxLabel11})
        widget->setEnabled(wake);
}

void TLoraPanel::cxchckbxDataEWordClick()
{
    // clicked arrives after the state has changed, so isChecked() tells the form the text is to
    // take now, not the one it has.
    cxtxtdtKEY->setText(cxchckbxDataEWord->isChecked() ? StrToHex(cxtxtdtKEY->text())
                                                       : HexToStr(cxtxtdtKEY->text()));
}

// --- Key filters ------------------------------------------------------------------------------

void TLoraPanel::InstallKeyFilters()
{
    // The panel itself is the filter, so its eventFilter() sees each key press before the box
    // does.
    for (QLineEdit* box :
         {cxtxtdtRSNUM, cxtxtdtSLOT, cxtxtdtWTM, cxtxtdtCH, cxtxtdtADDR, cxtxtdtPWR, cxtxtdtKEY})
        box->installEventFilter(this);
}

bool TLoraPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows the key, false lets the box handle it. Events other than key
    // presses, and objects that are not line edits, go to the base class.
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (typesNothing(key))
        return false;
    const QChar typed = typedCharacter(key);
    // For the key box the answer also depends on the hex setting and on the length so far; the
    // number boxes share one rule.
    const bool takes = box == cxtxtdtKEY
                           ? KeyBoxTakes(typed, cxchckbxDataEWord->isChecked(), int(box->text().size()))
                           : NumberBoxTakes(typed);
    // A key has to pass two tests: the character itself must be allowed, and the text it would
    // lead to must not be too large.
    return !takes || Overflows(box, insertedBy(typed));
}

bool TLoraPanel::Overflows(const QLineEdit* box, const QString& inserted) const
{
    // Only the resend count and the channel are checked while typing; for the other boxes the
    // character test is the whole check.
    if (inserted.isEmpty() || (box != cxtxtdtRSNUM && box != cxtxtdtCH))
        return false;
    // Typing replaces a selection, so its start and length are passed as well. If the box holds
    // "12" with the 2 selected, a typed 5 makes it "15" and not "125".
    const QString after = TextAfterInsert(box->text(), int(box->selectionStart()),
                                          int(box->selectedText().size()), box->cursorPosition(), inserted);
    return box == cxtxtdtRSNUM ? ResendBoxOverflows(after) : ChannelBoxOverflows(after);
}

// --- Query answers ----------------------------------------------------------------------------

void TLoraPanel::FillFromQuery(const QString& cmdWord, const QString& paramText)
{
    // A negative index marks an unknown command word, which leaves the panel unchanged. Other
    // indexes are cast to TCmd, so its values have to match the numbering of CmdIndex().
    const int index = CmdIndex(cmdWord);
    if (index < 0)
        return;
    switch (static_cast<TCmd>(index)) {
    case TCmd::WMODE:
        uncheckPair(rbFP, rbTRANS);
        if (paramText.contains(QLatin1String("FP")))
            rbFP->setChecked(true);
        else if (paramText.contains(QLatin1String("TRANS")))
            rbTRANS->setChecked(true);
        break;
    case TCmd::RSNUM:
        uncheckPair(rbModeOn, rbModeOff);
        // Compared as a whole, because a search for the digit would take "10" for OFF. A count of
        // "0" stands for OFF and leaves the box as it was.
        if (paramText == QLatin1String("0")) {
            rbModeOff->setChecked(true);
        } else {
            rbModeOn->setChecked(true);
            cxtxtdtRSNUM->setText(paramText);
        }
        break;
    case TCmd::TMODE:
        // The digit 0 means slave and anything else master, matching the "0" and "1" that
        // OneKeySetTexts() sends.
        uncheckPair(rbMaster, rbSlave);
        (paramText.contains(QLatin1Char('0')) ? rbSlave : rbMaster)->setChecked(true);
        break;
    case TCmd::PMODE:
        uncheckPair(rbRun, rbWu);
        if (paramText.contains(QLatin1String("RUN")))
            rbRun->setChecked(true);
        else if (paramText.contains(QLatin1String("WU")))
            rbWu->setChecked(true);
        break;
    case TCmd::FEC:
        uncheckPair(rbFECOn, rbFECOff);
        if (paramText.contains(QLatin1String("ON")))
            rbFECOn->setChecked(true);
        else if (paramText.contains(QLatin1String("OFF")))
            rbFECOff->setChecked(true);
        break;
    case TCmd::SLOT:
        cxtxtdtSLOT->setText(paramText);
        break;
    case TCmd::WTM:
        cxtxtdtWTM->setText(paramText);
        break;
    case TCmd::CH:
        cxtxtdtCH->setText(paramText);
        break;
    case TCmd::ADDR:
        cxtxtdtADDR->setText(paramText);
        break;
    case TCmd::PWR:
        cxtxtdtPWR->setText(paramText);
        break;
    case TCmd::SPD: {
        // Only a class of 1 to 10 has an entry; anything else (say, nothing after a failed query)
        // selects none rather than a stale or invalid one.
        bool ok = false;
        const int speedClass = paramText.toInt(&ok);
        // Cleared first, as shownText() would otherwise still return a grey text when no entry
        // gets selected.
        cbbSPD->setPlaceholderText(QString());
        // Class 7 selects index 6. An empty text fails the conversion and 11 lies beyond the ten
        // entries, so both give -1.
        cbbSPD->setCurrentIndex(ok && speedClass >= 1 && speedClass <= cbbSPD->count() ? speedClass - 1 : -1);
        break;
    }
    case TCmd::UART:
        FillUart(paramText);
        break;
    case TCmd::KEY: // never filled
        break;
    }
}

void TLoraPanel::FillUart(const QString& paramText)
{
    const QStringList fields = SplitText(paramText, QLatin1Char(','));
    // Anything but five parts leaves all the lists as they are, rather than filling some of them
    // from a partial answer.
    if (fields.size() != 5)
        return;
    // The order of the answer, which differs from the screen, where parity comes before data and
    // stop. "9600,8,1,NONE,NFC" selects 9600, 8 data bits, 1 stop bit, NONE and NFC.
    // OneKeySetTexts() joins the lists in the same order.
    QComboBox* const order[] = {cbbBaud, cbbData, cbbStop, cbbParity, cbbFlowControl};
    for (int i = 0; i < 5; ++i)
        selectContaining(order[i], fields.at(i));
}

// --- One-key set ------------------------------------------------------------------------------

QVector<TLoraPanel::TSetText> TLoraPanel::OneKeySetTexts() const
{
    // A field that shows no value (never read, or forgotten since) sends nothing: the module keeps
    // its own value rather than receive one nobody read or chose.
    QVector<TSetText> texts;
    // Drops empty texts in one place, so the calls below can pass on whatever a control shows.
    const auto add = [&texts](const char* word, const QString& text) {
        if (!text.isEmpty())
            texts.append({QLatin1String(word), text});
    };
    const auto pair = [](const QRadioButton* first, const QRadioButton* second, const char* firstText,
                         const char* secondText) {
        // With neither button checked the result is empty, and add() leaves the command out.
        return first->isChecked()    ? QLatin1String(firstText)
               : second->isChecked() ? QLatin1String(secondText)
                                     : QLatin1String();
    };
    add("WMODE", pair(rbFP, rbTRANS, "FP", "TRANS"));
    // The master/slave settings exist only in TRANS mode, as the last rule evaluation left it.
    if (cxlblmasterslave->isEnabled()) {
        // Mirrors the RSNUM case of FillFromQuery(): OFF is sent as a count of "0", and only ON
        // brings the role and the interval along. With neither checked nothing is sent.
        if (rbModeOn->isChecked()) {
            add("RSNUM", cxtxtdtRSNUM->text());
            add("TMODE", pair(rbMaster, rbSlave, "1", "0"));
            add("SLOT", cxtxtdtSLOT->text());
        } else if (rbModeOff->isChecked()) {
            add("RSNUM", QStringLiteral("0"));
        }
    }
    add("PMODE", pair(rbRun, rbWu, "RUN", "WU"));
    // The wake interval goes out only in the mode that enables its box, so a number left over from
    // before is not sent with RUN.
    if (rbWu->isChecked())
        add("WTM", cxtxtdtWTM->text());
    const QStringList uart = {shownText(cbbBaud), shownText(cbbData), shownText(cbbStop),
                              shownText(cbbParity), shownText(cbbFlowControl)};
    // The five values travel in one command, so a single missing one leaves out the whole command.
    // An empty string equals QString() here.
    if (!uart.contains(QString()))
        add("UART", uart.join(QLatin1Char(',')));
    add("SPD", shownText(cbbSPD));
    add("CH", cxtxtdtCH->text());
    add("FEC", pair(rbFECOn, rbFECOff, "ON", "OFF"));
    add("PWR", cxtxtdtPWR->text());
    add("ADDR", cxtxtdtADDR->text());
    return texts;
}

TParamValues TLoraPanel::ProfileValues() const
{
    TParamValues values;
    // No value overwrites another: OneKeySetTexts() gives each word at most once, as the two RSNUM
    // entries are in branches that exclude each other.
    for (const TSetText& set : OneKeySetTexts())
        values.insert(set.first, set.second);
    return values;
}

void TLoraPanel::ForgetValues()
{
    // Unchecking emits toggled, so the fields that depend on these buttons end up disabled.
    for (auto [first, second] :
         {std::pair{rbFP, rbTRANS}, std::pair{rbModeOn, rbModeOff}, std::pair{rbMaster, rbSlave},
          std::pair{rbRun, rbWu}, std::pair{rbFECOn, rbFECOff}})
        uncheckPair(first, second);
    // This also clears the preset resend count. Once the lists below are emptied too,
    // OneKeySetTexts() returns nothing until a value is read or chosen again.
    for (QLineEdit* box : {cxtxtdtRSNUM, cxtxtdtSLOT, cxtxtdtWTM, cxtxtdtCH, cxtxtdtPWR, cxtxtdtADDR})
        box->clear();
    for (QComboBox* list : {cbbBaud, cbbParity, cbbData, cbbStop, cbbFlowControl, cbbSPD})
        showText(list, QString());
}

void TLoraPanel::ApplyProfile(const TParamValues& values)
{
    // The order of the entries does not matter: each word fills its own controls, and setChecked()
    // works on a disabled button too, so RSNUM may come before the WMODE that enables its buttons.
    // Controls whose word the profile lacks keep what they show.
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        FillFromQuery(value.key(), value.value());
}
