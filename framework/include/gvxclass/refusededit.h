#pragma once

// What a cell's text editor held when the model refused it, so that nothing
// typed is lost: the delegate keeps the text when its model refuses it, and
// the cell is edited again at once, its new editor starting from that text
// for the user to correct. GUI thread only.

#include <QPersistentModelIndex>
#include <QString>

class QAbstractItemView;

namespace NS_GvxClass {

class TRefusedEdit
{
public:
    // Keeps `text` for `index` and opens the cell's editor in `view` again
    // once the refused one has closed, unless the focus has left the view.
    void keep(QAbstractItemView* view, QModelIndex const& index, QString const& text);
    // True, with the kept text in `text`, when `index` is the refused cell;
    // the text is then forgotten.
    bool take(QModelIndex const& index, QString* text);

private:
    QPersistentModelIndex m_at;
    QString m_text;
};

} // namespace NS_GvxClass
