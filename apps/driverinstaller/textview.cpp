/*
 * A read-only monospaced log that appends coloured lines and can tie an opaque pointer to a line.
 * It reports double-clicks by position, so receivers can read back that line's text or pointer
 * with textAt and userObjectAt.
 */
#include "textview.h"

#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>

namespace NS_GvxClass {

TTextView::TTextView(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setFont(QFont(QStringLiteral("Courier"), 10));
}

void TTextView::appendLine(QString const& text, void* userObject)
{
    // Lines appended without a colour are black.
    appendLine(text, QColor(Qt::black), userObject);
}

void TTextView::appendLine(QString const& text, QColor const& color, void* userObject)
{
    QTextCharFormat format;
    format.setForeground(QBrush(color));
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("%1\n").arg(text), format);
    // The cursor stands in the empty block after the line.
    if (userObject)
        cursor.block().previous().setUserData(new N_TextView::RUserObject(userObject));
    // This moves the view's own cursor to the end. Block data attached above is owned by the
    // document and is deleted with its block.
    setTextCursor(cursor);
}

QString TTextView::textAt(QPoint const& point) const
{
    return cursorForPosition(point).block().text();
}

void* TTextView::userObjectAt(QPoint const& point) const
{
    auto* data = static_cast<N_TextView::RUserObject*>(cursorForPosition(point).block().userData());
    // Lines appended without a pointer carry no data, so this gives null.
    return data ? data->userObject : nullptr;
}

void TTextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class handles the double-click first; the position is emitted afterwards.
    QPlainTextEdit::mouseDoubleClickEvent(event);
    emit sgnlDblClicked(event->pos());
}

} // namespace NS_GvxClass
