/*
 * Builds a plain-text editor frame with a line-number gutter, a rule-based syntax highlighter and
 * font controls. TTextEdit re-emits each update request of its view, and the gutter repaints on
 * it, numbering the blocks from the edit's first visible one. TWbEdit wires the edit, the gutter
 * and the tool buttons together in init. Every font change goes through setViewFont, so the gutter
 * shares the edit's font and resizes to the widest number.
 */
#include <gvxclass/wbedit.h>

#include <QFontInfo>
#include <QTextLayout>

#include <QPainter>
#include <QTextBlock>
#include <algorithm>

namespace NS_GvxClass {

namespace N_WbEdit {

// ---- text edit ----

TTextEdit::TTextEdit(QWidget* parent)
    : QPlainTextEdit(parent)
{
    connect(this, &QPlainTextEdit::updateRequest, this, &TTextEdit::sgnlFrshRequest);
}

// ---- gutter ----

TFrmLineNumber::TFrmLineNumber(QWidget* parent)
    : QFrame(parent)
{
}

void TFrmLineNumber::setLineCount(int)
{
    if (!m_edit)
        return;
    const QString digits = QString::number(m_edit->blockCount());
    // The argument is ignored: 120 blocks measure the text 120 and take 1.5 times its advance, so
    // the width changes only when the count gains or loses a digit.
    m_width = static_cast<int>(1.5 * fontMetrics().horizontalAdvance(digits));
    updateGeometry();
}

QSize TFrmLineNumber::sizeHint() const
{
    return QSize(m_width, parentWidget() ? parentWidget()->height() : 0);
}

QVector<QPair<int, QRect>> TFrmLineNumber::numberRects() const
{
    QVector<QPair<int, QRect>> rects;
    if (!m_edit)
        return rects;
    auto* edit = qobject_cast<TTextEdit*>(m_edit);
    // An edit that is not a TTextEdit is numbered from the document's first block with no scroll
    // offset.
    QTextBlock block = edit ? edit->firstVisibleBlockOfView() : m_edit->document()->firstBlock();
    const int offsetY = edit ? static_cast<int>(edit->contentOffsetOfView().y()) : 0;
    const int lineSpacing = fontMetrics().lineSpacing();
    const int count = m_edit->blockCount();
    int visualLines = 0;
    // Numbers are one-based. Each rect sits below the visual lines of the blocks before it, so a
    // block wrapped over three lines pushes the next number down three line spacings. The loop
    // runs to the document's last block, not to the bottom of the view.
    for (int n = block.blockNumber() + 1; n <= count && block.isValid(); ++n) {
        // Five pixels are left clear to the right of each number.
        rects.append({n, QRect(0, visualLines * lineSpacing + offsetY, m_width - 5, lineSpacing)});
        // Blocks the edit has not laid out yet count as one line.
        visualLines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
        block = block.next();
    }
    return rects;
}

void TFrmLineNumber::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    for (auto const& number : numberRects())
        painter.drawText(number.second, Qt::AlignRight | Qt::AlignBottom, QString::number(number.first));
}

} // namespace N_WbEdit

// ---- highlighter ----

THighlighter::THighlighter(QObject* parent)
    : QSyntaxHighlighter(parent)
{
}

void THighlighter::addRule(QString const& pattern, QTextCharFormat const& format)
{
    m_rules.append({QRegularExpression(pattern), format});
    // Re-highlights the whole attached document so the new rule reaches text already there.
    rehighlight();
}

void THighlighter::highlightBlock(QString const& text)
{
    // Rules run in the order they were added; where matches overlap, the later rule's format wins.
    for (RRule const& rule : qAsConst(m_rules)) {
        QRegularExpressionMatchIterator matches = rule.pattern.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            // Empty matches, such as a pattern like a* gives, are skipped.
            if (match.capturedLength() > 0)
                setFormat(match.capturedStart(), match.capturedLength(), rule.format);
        }
    }
}

// ---- editor frame ----

TWbEdit::TWbEdit(QWidget* parent)
    : QFrame(parent)
{
    setupUi(this);
    m_pFrmLineNumber->setTextEdit(m_pTEEdit);
    init();
}

TWbEdit::TWbEdit(QString const& text, QFont const& font, QWidget* parent)
    : QFrame(parent)
{
    setupUi(this);
    // The gutter must know its edit before setContent, whose setViewFont asks it for the block
    // count.
    m_pFrmLineNumber->setTextEdit(m_pTEEdit);
    setContent(text, font);
    // init connects textChanged only after this, so loading the initial text emits no
    // sgnlEditedNotify.
    init();
}

void TWbEdit::init()
{
    m_bUndoAvail = false;
    m_bRedoAvail = false;
    connect(m_pTEEdit, &N_WbEdit::TTextEdit::sgnlFrshRequest, m_pFrmLineNumber,
            QOverload<>::of(&N_WbEdit::TFrmLineNumber::update));
    connect(m_pTEEdit, &QPlainTextEdit::blockCountChanged, m_pFrmLineNumber, &N_WbEdit::TFrmLineNumber::setLineCount);
    connect(m_pTEEdit, &QPlainTextEdit::redoAvailable, this, &TWbEdit::slotRedoAvail);
    connect(m_pTEEdit, &QPlainTextEdit::undoAvailable, this, &TWbEdit::slotUndoAvail);
    connect(m_pTEEdit, &QPlainTextEdit::textChanged, this, &TWbEdit::sgnlEditedNotify);
    connect(m_pBNBold, &QToolButton::clicked, this, &TWbEdit::bold);
    connect(m_pBNItalic, &QToolButton::clicked, this, &TWbEdit::italic);
    connect(m_pBNUnderline, &QToolButton::clicked, this, &TWbEdit::underline);
    connect(m_pSBPixel, QOverload<int>::of(&QSpinBox::valueChanged), this, &TWbEdit::pixel);
    connect(m_pCBFont, &QFontComboBox::currentFontChanged, this, &TWbEdit::setFontFimaly);
    // Sizes the gutter for the text the edit already holds.
    m_pFrmLineNumber->setLineCount(m_pTEEdit->blockCount());
}

void TWbEdit::setContent(QString const& text, QFont const& font)
{
    setViewFont(font);
    m_pTEEdit->setPlainText(text);
    m_pBNBold->setChecked(font.weight() > 57);
    m_pBNItalic->setChecked(font.style() != QFont::StyleNormal);
    m_pBNUnderline->setChecked(font.underline());
    // Once init has connected them, a changed spin box or font box value re-applies the size and
    // family through pixel and setFontFimaly.
    m_pSBPixel->setValue(QFontInfo(font).pointSize());
    m_pCBFont->setCurrentFont(font);
}

void TWbEdit::setViewFont(QFont const& font)
{
    m_pTEEdit->setFont(font);
    m_pFrmLineNumber->setFont(font);
    m_pFrmLineNumber->setLineCount(m_pTEEdit->blockCount());
}

void TWbEdit::setReadOnly(bool readOnly)
{
    m_pTEEdit->setReadOnly(readOnly);
}

void TWbEdit::setHighlighter(THighlighter* highlighter)
{
    // The highlighter is only attached to the document here; only bold, italic and underline are
    // hidden, and size and family stay.
    highlighter->setDocument(m_pTEEdit->document());
    m_pBNBold->hide();
    m_pBNItalic->hide();
    m_pBNUnderline->hide();
}

void TWbEdit::bold()
{
    QFont font = m_pTEEdit->font();
    // 75 and 50 are Qt's bold and normal weights. Each style slot copies the edit's font, changes
    // one attribute and re-applies it through setViewFont.
    font.setWeight(m_pBNBold->isChecked() ? 75 : 50);
    setViewFont(font);
}

void TWbEdit::italic()
{
    QFont font = m_pTEEdit->font();
    font.setStyle(m_pBNItalic->isChecked() ? QFont::StyleItalic : QFont::StyleNormal);
    setViewFont(font);
}

void TWbEdit::underline()
{
    QFont font = m_pTEEdit->font();
    font.setUnderline(m_pBNUnderline->isChecked());
    setViewFont(font);
}

void TWbEdit::pixel(int pointSize)
{
    QFont font = m_pTEEdit->font();
    font.setPointSize(pointSize);
    setViewFont(font);
}

void TWbEdit::setFontFimaly(QFont const& family)
{
    QFont font = m_pTEEdit->font();
    font.setFamily(family.family());
    setViewFont(font);
}

void TWbEdit::undo()
{
    m_pTEEdit->undo();
}

void TWbEdit::redo()
{
    m_pTEEdit->redo();
}

void TWbEdit::slotUndoAvail(bool available)
{
    m_bUndoAvail = available;
    // Undo and redo changes both emit this one signal, after the matching flag is updated.
    emit sgnlUndoRedoChanged();
}

void TWbEdit::slotRedoAvail(bool available)
{
    m_bRedoAvail = available;
    emit sgnlUndoRedoChanged();
}

void TWbEdit::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
}

} // namespace NS_GvxClass
