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
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\t')) {
            shown += c;
        } else if (c.unicode() < 0x20) {
            shown += QChar(0x2400 + c.unicode());
        } else if (c.unicode() == 0x7F) {
            shown += QChar(0x2421);
        } else {
            shown += c;
        }
    }
    return shown;
}

constexpr int WrittenBlock = 1;

} // namespace

TLogBoxSink::TLogBoxSink(TLogBox* box)
    : TLogSink(box)
    , box(box)
{}

void TLogBoxSink::Write(const TLogEntry& entry)
{
    QMutexLocker locker(&pendingLock);
    pending.append(entry);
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
        entries.swap(pending);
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
    format.setForeground(line.color.isValid() ? line.color : palette().color(QPalette::Text));
    format.setFontPointSize(line.pointSize);
    format.setFontWeight(line.bold ? QFont::Bold : QFont::Normal);
    // The document always holds one block; the first line goes into it while it is unused.
    if (cursor.block().userState() == WrittenBlock)
        cursor.insertBlock(QTextBlockFormat(), format);
    cursor.insertText(displayText(line.text), format);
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
