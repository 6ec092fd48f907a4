#pragma once

// One list of opaque items with a search line and a case switch, used alone
// as a single- or multiple-choice list, or twice in TMulselWidget. Items are
// untyped pointers owned by the caller and shown through its to-text
// callback; the list never creates, copies or frees an item, except that
// clear hands every item to the delete handler. A list without a delete
// handler is left as it is by clear. Operations on an empty selection do
// nothing. GUI thread only.

#include "ui_UILstselFilterDisplay.h"

#include <QAbstractItemModel>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QWidget>

namespace NS_GvxClass {

using TLstselTextFn = QString (*)(void const* item);
using TLstselDelFn = void (*)(void* item);

// A flat one-column model; row i shows item i, whose pointer is the index's
// internal pointer.
class TLstselDataModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    TLstselDataModel(TLstselTextFn toText, QObject* parent);

    void setDelHandler(TLstselDelFn handler);
    // One insertion at the end; an empty list changes nothing.
    void append(QList<void*> const& items);
    QList<void*> all() const;
    // Exchanges the items of the two rows, without a change notification.
    void swap(QModelIndex const& first, QModelIndex const& second);
    // Removes the rows of the given indexes, highest first, one at a time;
    // the items are not freed.
    void takeout(QList<QModelIndex> const& indexes);
    // Frees every item through the delete handler and empties the list;
    // without a handler nothing happens.
    void clear();

    QModelIndex index(int row, int column, QModelIndex const& parent = QModelIndex()) const override;
    QModelIndex parent(QModelIndex const& child) const override;
    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role) const override;

private:
    QList<void*> m_items;
    TLstselDelFn m_delHandler;
    TLstselTextFn m_toText;
};

// Filters by a wildcard pattern on the display text; never sorted.
class TLstselProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit TLstselProxyModel(QObject* parent);
};

class TLstselFilterView : public QListView
{
    Q_OBJECT

public:
    explicit TLstselFilterView(QWidget* parent = nullptr);

    // Once, before everything else: multiple (extended) or single selection.
    void initial(TLstselTextFn toText, bool multiple);
    void setDelHandler(TLstselDelFn handler);
    TLstselProxyModel* proxy() const;
    TLstselDataModel* source() const;
    void setFilterWildcard(QString const& pattern, bool caseSensitive);

    // The current item; null when no row is current.
    void* selected() const;
    // The selected items, in the order the selection reports them.
    QList<void*> usersel() const;
    // Every item, also those the filter hides.
    QList<void*> all() const;
    void append(QList<void*> const& items);
    // Removes the selected rows and returns their items.
    QList<void*> takeout();
    // Removes the shown rows and returns their items in shown order.
    QList<void*> takeall();
    void clear();
    // Inverts the selection; no row stays current.
    void selrvt();
    // Moves the current item one shown row up or down.
    void up();
    void down();
    // Makes the row below the given shown row current (the last one when
    // there is none below).
    void doActvBelow(QModelIndex const& index);

signals:
    void sgnlDoubleClickedNotify(void* item);

private:
    void moveCurrent(int step);

    TLstselDataModel* m_source;
    TLstselProxyModel* m_proxy;
    TLstselDelFn m_delHandler;
};

class TLstselFilterDisplay : public QWidget, public Ui::UILstselFilterDisplay
{
    Q_OBJECT

public:
    explicit TLstselFilterDisplay(QWidget* parent = nullptr);

    TLstselFilterView* view() const { return m_view; }

    void initial(TLstselTextFn toText, bool multiple) { m_view->initial(toText, multiple); }
    void setDelHandler(TLstselDelFn handler) { m_view->setDelHandler(handler); }
    void* selected() const { return m_view->selected(); }
    QList<void*> usersel() const { return m_view->usersel(); }
    QList<void*> all() const { return m_view->all(); }
    void append(QList<void*> const& items) { m_view->append(items); }
    QList<void*> takeout() { return m_view->takeout(); }
    QList<void*> takeall() { return m_view->takeall(); }
    void selrvt() { m_view->selrvt(); }
    void up() { m_view->up(); }
    void down() { m_view->down(); }
    // Asks first; on yes frees every item of the list, hidden ones too.
    void clear();

signals:
    void sgnlDoubleClickedNotify(void* item);

private slots:
    void slotFilter();

private:
    TLstselFilterView* m_view;
};

} // namespace NS_GvxClass
