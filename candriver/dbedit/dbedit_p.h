#pragma once

#include <quillon/msgbox.h>

#include <QString>

class QWidget;

namespace NS_CANDriver {

// A refusal shown unchanged in a warning box.
inline void showPlainError(QString const& text, QWidget* parent = nullptr)
{
    if (NS_UTLib::TMsgBox::s_inst)
        NS_UTLib::TMsgBox::s_inst->showErrMsg(text, parent, NS_UTLib::TMsgBox::MSG_PLAIN);
}

inline bool askConfirm(QString const& text, QWidget* parent)
{
    return NS_UTLib::TMsgBox::s_inst && NS_UTLib::TMsgBox::s_inst->showCfmMsg(text, parent);
}

} // namespace NS_CANDriver

#include <QAbstractItemView>
#include <QModelIndexList>
#include <QMouseEvent>
#include <QSortFilterProxyModel>

#include <algorithm>
#include <functional>

namespace NS_CANDriver {

// The list views of the editors filter through a proxy: its selected rows
// as source indexes, in the selection model's order.
inline QModelIndexList selectedSourceRows(QAbstractItemView const* view, QSortFilterProxyModel const* proxy)
{
    QModelIndexList result;
    for (QModelIndex const& i : view->selectionModel()->selectedIndexes())
        result << proxy->mapToSource(i);
    return result;
}

inline void setProxyWildcard(QSortFilterProxyModel* proxy, QString const& pattern, bool caseSensitive)
{
    proxy->setFilterCaseSensitivity(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    proxy->setFilterWildcard(pattern);
}

// After the base class saw the press: a plain left click or a right click
// makes the item under the pointer current (none on empty space); Shift and
// Control leave the selection to the base class. True for a right click,
// whose menu the caller opens.
inline bool pressMakesCurrent(QAbstractItemView* view, QMouseEvent* event)
{
    QModelIndex const under = view->indexAt(event->pos());
    if (event->button() == Qt::LeftButton) {
        if (!(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
            view->setCurrentIndex(under);
        return false;
    }
    if (event->button() != Qt::RightButton)
        return false;
    view->setCurrentIndex(under);
    return true;
}

// The distinct rows of valid indexes, highest first: the order rows are removed in.
inline QList<int> rowsHighestFirst(QModelIndexList const& indexes)
{
    QList<int> rows;
    for (QModelIndex const& i : indexes)
        if (i.isValid() && !rows.contains(i.row()))
            rows.append(i.row());
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    return rows;
}

} // namespace NS_CANDriver
