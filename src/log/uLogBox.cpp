#include "uLogBox.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>

namespace {

// Line ends become line breaks; other control characters are shown as their visible symbols so
// binary noise from a module neither vanishes nor disturbs the box.
QString displayText(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            shown += QLatin1Char('\n');
            // A CR LF pair counts as one line end, so the LF is skipped.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\t')) {
            shown += c;
        } else if (c.unicode() < 0x20) {
            // Code 0x07, for example, becomes U+2407, the symbol for BEL.
            shown += QChar(0x2400 + c.unicode());
        } else if (c.unicode() == 0x7F) {
            shown += QChar(0x2421);
        } else {
            shown += c;
        }
    }
    return shown;
}

// Block state that marks a block as holding text; a fresh block has -1.
constexpr int WrittenBlock = 1;

int LineCount(const TLogEntry& AEntry)
{
    return AEntry.hasHead ? 2 : 1;
}

} // namespace

static_assert(TLogBoxSink::MaxPendingLines + 1 == TLogBox::MaxLines,
              "the queue and the note of what it dropped fill the box at most");

TLogBoxSink::TLogBoxSink(TLogBox* box)
    : TLogSink(box)
    , box(box)
{}

void TLogBoxSink::Write(const TLogEntry& entry)
{
    QMutexLocker locker(&pendingLock);
    pending.push_back(entry);
    pendingLines += LineCount(entry);
    while (pendingLines > MaxPendingLines) {
        droppedLines += LineCount(pending.front());
        pendingLines -= LineCount(pending.front());
        pending.pop_front();
    }
    if (flushScheduled)
        return;
    flushScheduled = true;
    QMetaObject::invokeMethod(this, &TLogBoxSink::Flush, Qt::QueuedConnection);
}

void TLogBoxSink::Flush()
{
    QVector<TLogEntry> entries;
    {
        QMutexLocker locker(&pendingLock);
        if (droppedLines > 0) {
            TLogEntry dropped;
            dropped.message.text = QStringLiteral("%1 lines dropped").arg(droppedLines);
            entries.append(dropped);
        }
        entries.append(QVector<TLogEntry>(pending.begin(), pending.end()));
        pending.clear();
        pendingLines = 0;
        droppedLines = 0;
        flushScheduled = false;
    }
    if (!entries.isEmpty())
        box->appendEntries(entries);
}

TLogBox::TLogBox(QWidget* parent)
    : QPlainTextEdit(parent)
    , logSink(new TLogBoxSink(this))
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    // A narrow log still shows each whole line: long ones wrap, inside a word where they must.
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setMaximumBlockCount(MaxLines);
}

void TLogBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
        clear();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TLogBox::appendLine(QTextCursor& cursor, const TLogText& line)
{
    QTextCharFormat format;
    // The default colour is looked up as the line is written; lines already shown keep theirs.
    format.setForeground(line.color.isValid() ? line.color : palette().color(QPalette::Text));
    format.setFontPointSize(line.pointSize);
    format.setFontWeight(line.bold ? QFont::Bold : QFont::Normal);
    // The document always holds one block; the first line goes into it while it is unused.
    if (cursor.block().userState() == WrittenBlock)
        cursor.insertBlock(QTextBlockFormat(), format);
    cursor.insertText(displayText(line.text), format);
    // Line breaks in the text start new blocks, and this marks the last one, which is the block
    // the next call tests.
    cursor.block().setUserState(WrittenBlock);
}

void TLogBox::appendEntries(const QVector<TLogEntry>& entries)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    for (const TLogEntry& entry : entries) {
        if (entry.hasHead)
            appendLine(cursor, entry.head);
        appendLine(cursor, entry.message);
    }
    cursor.endEditBlock();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}
