#include <gvxclass/refusededit.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QTimer>

namespace NS_GvxClass {

void TRefusedEdit::keep(QAbstractItemView* view, QModelIndex const& index, QString const& text)
{
    m_at = index;
    m_text = text;
    if (!view)
        return;
    // The view closes the refused editor after the delegate returns; the
    // new one opens from the event loop. When the user has gone on to
    // another widget (which took the focus and so closed the editor), the
    // text waits for the cell's next editor instead: two refused editors
    // would otherwise take the focus from each other without end.
    QPersistentModelIndex const at = index;
    QTimer::singleShot(0, view, [view, at] {
        QWidget const* focus = QApplication::focusWidget();
        if (at.isValid() && (!focus || focus == view || view->isAncestorOf(focus)))
            view->edit(at);
    });
}

bool TRefusedEdit::take(QModelIndex const& index, QString* text)
{
    if (!m_at.isValid() || m_at != index)
        return false;
    *text = m_text;
    m_at = QPersistentModelIndex();
    m_text.clear();
    return true;
}

} // namespace NS_GvxClass
