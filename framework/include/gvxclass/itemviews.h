#pragma once

// Item models and views in which the model, not the view, reacts to the
// user: the views forward clicks, double clicks, mouse moves, the Delete key
// and drag entries to hooks of their model, and the model steers its view
// through request signals (make this cell current, scroll to it, expand this
// node). Every table and tree of the suite derives from these. The item-based
// tree and list widgets carry a settable set of accepted drop actions.
// GUI thread only.

#include <QAbstractItemModel>
#include <QAbstractTableModel>
#include <QListWidget>
#include <QModelIndex>
#include <QTableView>
#include <QTreeView>
#include <QTreeWidget>

class QDragEnterEvent;
class QHeaderView;
class QKeyEvent;
class QMouseEvent;

namespace NS_GvxClass {

class TTableView;
class TTreeView;
class TTreeWidgetVisibility;
using TTreeViewVisibility = TTreeWidgetVisibility;

class TTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The view is the model's Qt parent.
    explicit TTableModel(TTableView* view);

    QAbstractItemView* view() const;
    QModelIndex currentIndex() const;
    // Row and column not negative, and the row below the row count.
    bool isValid(QModelIndex const& index) const;
    bool isValid(int row) const;

    // Resets the model, asks the view to make (row, column) current (none
    // for an invalid cell) and refreshes the enabled state of the commands.
    void fresh(int row, int column);
    void fresh(QModelIndex const& index);
    void do_reset_action();

    // Hooks the view calls; they do nothing unless stated.
    // Emits sgnlMsDblClicked.
    virtual void doubleClicked(QMouseEvent* event, QWidget* view);
    virtual void clicked(QMouseEvent* event, QWidget* view);
    virtual void keyPressDel(QKeyEvent* event);
    virtual void mousePressEvent(QMouseEvent* event);
    virtual void mouseReleaseEvent(QMouseEvent* event);
    virtual void mouseMoveEvent(QMouseEvent* event);

signals:
    void sgnlChgIndexRequest(int row, int column);
    void sgnlMsDblClicked();
    void sgnlVslRequest(QModelIndex const& index);

public slots:
    // Redraws every cell.
    void update();
    // Told every new current cell, invalid ones too.
    virtual void currentChanged(QModelIndex const& current);
};

class TTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit TTreeModel(TTreeView* view);

    QModelIndex currentIndex() const;
    void do_reset_action();

    // False: drags are refused.
    virtual bool isDragEnterPermitted(QDragEnterEvent* event) const;
    // Resets the model and refreshes the enabled state of the commands.
    virtual void fresh();
    // Emits sgnlMsDblClicked.
    virtual void doubleClicked(QMouseEvent* event, QWidget* view);
    virtual void clicked(QMouseEvent* event, QWidget* view);
    virtual void keyPressDel(QKeyEvent* event, TTreeView* view);

signals:
    void sgnlChgIndexRequest(QModelIndex const& index);
    void sgnlMsDblClicked();
    void sgnlExpandRequest(QModelIndex const& index, bool expand);

public slots:
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    virtual void currentChanged(QModelIndex const& current);
};

class TTableView : public QTableView
{
    Q_OBJECT

public:
    explicit TTableView(QWidget* parent = nullptr);

    void setModel(TTableModel* model);
    TTableModel* tableModel() const;
    using QTableView::setCurrentIndex;

signals:
    void sgnlCrtChangedNotify(QModelIndex const& current);

public slots:
    // Makes the cell current; an invalid one is reported as a change too.
    void setCurrentIndex(int row, int column);
    void slotVslRequest(QModelIndex const& index);

protected:
    void currentChanged(QModelIndex const& current, QModelIndex const& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    using QTableView::setModel;
};

class TTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit TTreeView(QWidget* parent = nullptr, bool sortable = false);

    void setModel(TTreeModel* model);
    TTreeModel* treeModel() const;

    // Widths and hidden columns from the record, over the header's sections;
    // fillVisibility keeps the stored width of a hidden column.
    void loadVisibility(TTreeViewVisibility const* record);
    void fillVisibility(TTreeViewVisibility* record) const;

signals:
    void sgnlCrtChangedNotify(QModelIndex const& current);

public slots:
    void expand(QModelIndex const& index, bool expand);

protected:
    void currentChanged(QModelIndex const& current, QModelIndex const& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;

private:
    using QTreeView::setModel;
};

class TTreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    explicit TTreeWidget(QWidget* parent = nullptr);

    void setAcceptedDropActions(Qt::DropActions actions) { m_dropActions = actions; }
    // None until set.
    Qt::DropActions supportedDropActions() const override { return m_dropActions; }

    // Widths and hidden columns from the record; fillVisibility keeps the
    // stored width of a hidden column.
    void loadVisibility(TTreeWidgetVisibility const* record);
    void fillVisibility(TTreeWidgetVisibility* record) const;

    // The header height all these views share: the widget's font height
    // times 1.6 times the main frame's scale, truncated.
    static int unifyHeadHeight(QWidget* widget);

private:
    Qt::DropActions m_dropActions;
};

class TListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit TListWidget(QWidget* parent = nullptr);

    void setAcceptedDropActions(Qt::DropActions actions) { m_dropActions = actions; }
    Qt::DropActions supportedDropActions() const override { return m_dropActions; }

private:
    Qt::DropActions m_dropActions;
};

// Widens each section of `header` that is narrower than its title (as the
// header's style draws it, in the section's font), so that no title is cut;
// wider sections keep their width, hidden ones are left alone.
void fitSectionsToTitles(QHeaderView* header);

} // namespace NS_GvxClass
