/*
 * Checks TWbEdit, a plain-text editor with a line-number gutter and font tool buttons. The tests
 * cover the form's initial state, the gutter's width and its rows for wrapped paragraphs, and how
 * the bold, italic, underline, size and family controls change the editor font. They also check
 * that setting a highlighter hides the style buttons, and that edit, undo and redo signals are
 * emitted. lines() builds numbered lines of text and expectedGutter() recomputes the expected
 * gutter width.
 */
#include <gvxclass/wbedit.h>

#include <QSignalSpy>
#include <QTextLayout>
#include <QtTest>

using namespace NS_GvxClass;

namespace {

QString lines(int count)
{
    QStringList text;
    for (int i = 1; i <= count; ++i)
        text << QStringLiteral("line %1").arg(i);
    return text.join('\n');
}

int expectedGutter(TWbEdit const& editor, int blocks)
{
    // Truncated to int; for example 9 blocks gives one digit and 10 gives two, so the gutter
    // widens.
    return static_cast<int>(1.5 * editor.m_pFrmLineNumber->fontMetrics().horizontalAdvance(QString::number(blocks)));
}

} // namespace

class TestWbEdit : public QObject
{
    Q_OBJECT

private slots:
    void form()
    {
        TWbEdit editor;
        QCOMPARE(editor.objectName(), QStringLiteral("UIWbEdit"));
        QCOMPARE(editor.size(), QSize(532, 318));
        QCOMPARE(editor.windowTitle(), QStringLiteral("Text edit"));
        QCOMPARE(editor.m_pSBPixel->minimum(), 5);
        QCOMPARE(editor.m_pSBPixel->maximum(), 99);
        QVERIFY(editor.m_pBNBold->isCheckable());
        // On the Qt 5 weight scale, 75 is bold and 50 normal.
        QCOMPARE(editor.m_pBNBold->font().weight(), 75);
        QVERIFY(editor.m_pBNItalic->font().italic());
        QVERIFY(editor.m_pBNUnderline->font().underline());
        QCOMPARE(editor.m_pTEEdit->tabStopDistance(), 40.0);
        QCOMPARE(editor.m_pFrmLineNumber->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(editor.m_pFrmLineNumber->minimumSize(), QSize(20, 0));
        QCOMPARE(editor.horizontalLayout_2->spacing(), 1);
        QVERIFY(!editor.isUndoAvailable());
        QVERIFY(!editor.isRedoAvailable());
    }

    // 1.5 times the width of the block count's digits.
    void gutterWidth()
    {
        TWbEdit editor(lines(9), QFont(QStringLiteral("Monospace"), 11));
        QCOMPARE(editor.m_pFrmLineNumber->gutterWidth(), expectedGutter(editor, 9));
        editor.m_pTEEdit->moveCursor(QTextCursor::End);
        // Return at the end adds a tenth block, which must widen the gutter.
        QTest::keyClick(editor.m_pTEEdit, Qt::Key_Return);
        QCOMPARE(editor.m_pTEEdit->blockCount(), 10);
        QCOMPARE(editor.m_pFrmLineNumber->gutterWidth(), expectedGutter(editor, 10));
        QVERIFY(expectedGutter(editor, 10) > expectedGutter(editor, 9));
        QCOMPARE(editor.m_pFrmLineNumber->sizeHint().width(), expectedGutter(editor, 10));
    }

    // A paragraph of three visual lines takes three gutter rows, its number
    // on the first.
    void wrappedParagraphRows()
    {
        TWbEdit editor;
        editor.setViewFont(QFont(QStringLiteral("Monospace"), 10));
        editor.resize(400, 300);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QPlainTextEdit* edit = editor.m_pTEEdit;
        // Three words, each wider than half a line: one visual line each.
        const qreal room = edit->viewport()->width() - 2 * edit->document()->documentMargin();
        const QFontMetricsF metrics(edit->font());
        // Grows the word until one more letter would reach three quarters of the usable width, so
        // each word fits on a line alone but two never share one.
        int letters = 1;
        while (metrics.horizontalAdvance(QString(letters + 1, 'm')) < room * 0.75)
            ++letters;
        const QString word(letters, 'm');
        edit->setPlainText(word + ' ' + word + ' ' + word + "\nsecond\nthird");
        // Lets the document lay out before line counts are read.
        QCoreApplication::processEvents();
        QCOMPARE(edit->document()->firstBlock().layout()->lineCount(), 3);

        // One entry per block, not per visual line: the second entry is three line spacings below
        // the first.
        const auto rects = editor.m_pFrmLineNumber->numberRects();
        QCOMPARE(rects.size(), 3);
        const int spacing = editor.m_pFrmLineNumber->fontMetrics().lineSpacing();
        QCOMPARE(rects.at(0).first, 1);
        QCOMPARE(rects.at(1).first, 2);
        QCOMPARE(rects.at(1).second.top() - rects.at(0).second.top(), 3 * spacing);
        QCOMPARE(rects.at(2).second.top() - rects.at(1).second.top(), spacing);
        // The number rectangle is 5 pixels narrower than the gutter.
        QCOMPARE(rects.at(0).second.width(), editor.m_pFrmLineNumber->gutterWidth() - 5);
    }

    void fontTools()
    {
        QFont demi(QStringLiteral("Serif"), 14);
        demi.setWeight(63);
        demi.setItalic(true);
        TWbEdit editor(QStringLiteral("text"), demi);
        // A weight of 63 is heavier than normal, so Bold starts checked; clicking it sets 50,
        // clicking again 75.
        QVERIFY(editor.m_pBNBold->isChecked());
        QVERIFY(editor.m_pBNItalic->isChecked());
        QVERIFY(!editor.m_pBNUnderline->isChecked());
        QCOMPARE(editor.m_pSBPixel->value(), 14);
        QCOMPARE(editor.m_pTEEdit->font().weight(), 63);

        QTest::mouseClick(editor.m_pBNBold, Qt::LeftButton);
        QCOMPARE(editor.m_pTEEdit->font().weight(), 50);
        QTest::mouseClick(editor.m_pBNBold, Qt::LeftButton);
        QCOMPARE(editor.m_pTEEdit->font().weight(), 75);

        QTest::mouseClick(editor.m_pBNUnderline, Qt::LeftButton);
        QVERIFY(editor.m_pTEEdit->font().underline());
        QTest::mouseClick(editor.m_pBNItalic, Qt::LeftButton);
        QVERIFY(!editor.m_pTEEdit->font().italic());

        // The size applies to the gutter as well as the editor.
        editor.m_pSBPixel->setValue(20);
        QCOMPARE(editor.m_pTEEdit->font().pointSize(), 20);
        QCOMPARE(editor.m_pFrmLineNumber->font().pointSize(), 20);
        // The family alone changes; the rest stays.
        QFont family(QStringLiteral("Monospace"), 8);
        editor.setFontFimaly(family);
        QCOMPARE(editor.m_pTEEdit->font().family(), family.family());
        QCOMPARE(editor.m_pTEEdit->font().pointSize(), 20);
        QCOMPARE(editor.m_pTEEdit->font().weight(), 75);
    }

    void highlighterHidesTheStyleButtons()
    {
        TWbEdit editor(QStringLiteral("id 0x7E0 sent"), QFont());
        // The rule matches 0x7E0, which starts at offset 3 and has length 5.
        auto* highlighter = new THighlighter(&editor);
        QTextCharFormat format;
        format.setForeground(Qt::red);
        highlighter->addRule(QStringLiteral("0x[0-9A-F]+"), format);
        editor.setHighlighter(highlighter);
        QVERIFY(editor.m_pBNBold->isHidden());
        QVERIFY(editor.m_pBNItalic->isHidden());
        QVERIFY(editor.m_pBNUnderline->isHidden());
        QVERIFY(!editor.m_pCBFont->isHidden());
        QVERIFY(!editor.m_pSBPixel->isHidden());
        QTextLayout* layout = editor.m_pTEEdit->document()->firstBlock().layout();
        // QTRY waits because highlighting may happen after setHighlighter returns.
        QTRY_COMPARE(layout->formats().size(), 1);
        const auto formats = layout->formats();
        QCOMPARE(formats.first().start, 3);
        QCOMPARE(formats.first().length, 5);
    }

    void editsAndUndo()
    {
        TWbEdit editor;
        QSignalSpy edited(&editor, &TWbEdit::sgnlEditedNotify);
        QSignalSpy undoRedo(&editor, &TWbEdit::sgnlUndoRedoChanged);
        QTest::keyClicks(editor.m_pTEEdit, QStringLiteral("ab"));
        // sgnlEditedNotify fires once per keystroke.
        QCOMPARE(edited.count(), 2);
        QVERIFY(undoRedo.count() >= 1);
        QVERIFY(editor.isUndoAvailable());
        QVERIFY(!editor.isRedoAvailable());
        editor.undo();
        QVERIFY(editor.isRedoAvailable());
        editor.redo();
        QCOMPARE(editor.m_pTEEdit->toPlainText(), QStringLiteral("ab"));
        // Read-only mode is passed through to the inner editor.
        editor.setReadOnly(true);
        QVERIFY(editor.m_pTEEdit->isReadOnly());
    }
};

QTEST_MAIN(TestWbEdit)

#include "tst_wbedit.moc"
