// The log box: plain text, one look per line, bounded size, the clear key.
#include "uLogBox.h"
#include "uRichEditCtrl.h"
#include "uSwitches.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QtTest>

// The control writes entries to the box's sink, which queues them until Flush or the event loop
// moves them into the document. Most tests call Flush to check at once, without waiting.
class TestLogBox : public QObject
{
    Q_OBJECT

    TLogBox* box = nullptr;
    TRichEditCtrl* ctrl = nullptr;

    QStringList lines() const { return box->toPlainText().split('\n'); }

private slots:
    void init()
    {
        gbShowStream = true;
        box = new TLogBox;
        ctrl = new TRichEditCtrl(box->sink(), QString());
        // With this filter an entry takes two lines, a head such as ">[Hint]" and its text. Tests
        // that need bare text set an empty filter.
        ctrl->SetHeadFilter(TsetHeadType{htLineType});
    }
    void cleanup() { delete box; }

    void linesKeepTheirOwnLook()
    {
        // The size applies to message text; the head line checked below stays at 8 points.
        ctrl->SetMsgFontSize(12);
        ctrl->AddTx("AT+CH", haAsc);
        ctrl->AddWarn("no answer");
        box->sink()->Flush();

        QCOMPARE(lines(), QStringList({">[Tx ->]", "AT+CH", ">[Warn]", "no answer"}));
        const QTextDocument* doc = box->document();
        // Blocks count from 0 and heads take the even ones: 0 is the Tx head, 1 is "AT+CH", 2 is
        // the Warn head, 3 is "no answer".
        const QTextCharFormat sent = doc->findBlockByNumber(1).begin().fragment().charFormat();
        QCOMPARE(sent.foreground().color(), QColor(0, 0, 255));
        QCOMPARE(sent.fontPointSize(), 12.0);
        QCOMPARE(sent.fontWeight(), int(QFont::Normal));
        const QTextCharFormat head = doc->findBlockByNumber(2).begin().fragment().charFormat();
        QCOMPARE(head.fontPointSize(), 8.0);
        const QTextCharFormat warn = doc->findBlockByNumber(3).begin().fragment().charFormat();
        QCOMPARE(warn.foreground().color(), QColor(255, 0, 0));
        QCOMPARE(warn.fontWeight(), int(QFont::Bold));
    }

    void textIsNeverReadAsMarkup()
    {
        ctrl->SetHeadFilter(TsetHeadType{});
        ctrl->AddHint("<b>x</b> &amp;");
        box->sink()->Flush();
        QCOMPARE(box->toPlainText(), QString("<b>x</b> &amp;"));
    }

    void lineEndsBreakAndControlBytesShow()
    {
        ctrl->SetHeadFilter(TsetHeadType{});
        ctrl->AddRxOk(QStringLiteral("\r\n+WMODE:FP\r\n\r\nOK\r\n"), haAsc);
        // The length 4 is needed because the string holds a zero byte, which would otherwise end
        // it after "a".
        ctrl->AddRxOk(QString::fromLatin1("a\0b\x1b", 4), haAsc);
        ctrl->AddHint(QString());
        ctrl->AddHint("after an empty line");
        box->sink()->Flush();
        // A CR LF pair makes one break, so the first entry gives five lines, the last of them
        // empty. Control bytes show as the symbol at 0x2400 plus their code: 0x1B becomes 0x241B.
        // The empty hint still takes a line.
        QCOMPARE(lines(), QStringList({"", "+WMODE:FP", "", "OK", "",
                                       QString("a") + QChar(0x2400) + "b" + QChar(0x241B), "",
                                       "after an empty line"}));
    }

    void droppedCountStartsAgainOnceTold()
    {
        ctrl->SetHeadFilter(TsetHeadType{htLineType});
        // Entries of two lines each: the queue counts lines, not entries.
        for (int i = 0; i < TLogBoxSink::MaxPendingLines; ++i)
            ctrl->AddHint(QString::number(i));
        box->sink()->Flush();
        // With N for MaxPendingLines, N hints make 2N lines. N + 1 of them told as dropped leaves
        // N - 1 in the queue.
        QCOMPARE(box->document()->firstBlock().text(),
                 QStringLiteral("%1 lines dropped").arg(TLogBoxSink::MaxPendingLines + 1));
        ctrl->AddHint("next");
        box->sink()->Flush();
        // No second note: "next" follows the last line of the flood.
        const QStringList shown = lines();
        // The last hint of the flood is numbered N - 1, as counting began at 0. A second note
        // would stand between it and the next head.
        QCOMPARE(
            shown.mid(shown.size() - 4),
            (QStringList{">[Hint]", QString::number(TLogBoxSink::MaxPendingLines - 1), ">[Hint]", "next"}));
    }

    void ctrlDeleteEmptiesTheBox()
    {
        ctrl->AddHint("old");
        box->sink()->Flush();
        QTest::keyClick(box, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(box->toPlainText(), QString());
        ctrl->AddHint("new");
        box->sink()->Flush();
        // The new entry starts on the first line: clearing leaves no empty line above it.
        QCOMPARE(lines(), QStringList({">[Hint]", "new"}));
    }

    void linesArriveThroughTheEventLoop()
    {
        ctrl->AddHint("queued");
        // Adding an entry must not touch the box directly; the text appears once the event loop
        // runs.
        QCOMPARE(box->toPlainText(), QString());
        QTRY_COMPARE(lines(), QStringList({">[Hint]", "queued"}));
    }

    void floodKeepsTheNewestLines()
    {
        // A flood much larger than the box keeps: the newest lines stay, in order, and the box
        // never grows past its bound.
        ctrl->SetHeadFilter(TsetHeadType{});
        const int count = TLogBox::MaxLines * 3;
        for (int i = 0; i < count; ++i)
            ctrl->AddRxOk(QString::number(i), haAsc);
        // Started after the loop, so the time covers the box taking in the queue, not the adding.
        QElapsedTimer timer;
        timer.start();
        QCoreApplication::processEvents();
        QCOMPARE(box->document()->blockCount(), TLogBox::MaxLines);
        QCOMPARE(box->document()->lastBlock().text(), QString::number(count - 1));
        // What the queue dropped before the box's thread came round is told in the first line.
        const int dropped = count - TLogBoxSink::MaxPendingLines;
        QCOMPARE(box->document()->firstBlock().text(), QStringLiteral("%1 lines dropped").arg(dropped));
        // Lines are numbered from 0, so the first one kept bears the number of those dropped: if 6
        // of 10 were lost, 0 to 5 are gone and "6" comes first.
        QCOMPARE(box->document()->firstBlock().next().text(), QString::number(dropped));
        qInfo("appended %d lines in one turn in %lld ms", count, timer.elapsed());
    }
};

// The box is a widget, so this needs the full application object that QTEST_MAIN creates.
QTEST_MAIN(TestLogBox)
#include "tst_LogBox.moc"
