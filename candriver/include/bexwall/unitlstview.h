/*
 * Pieces of the unit list editor that the editor widget combines. The view keeps its proxy and
 * source model in fields that start null, so proxy() and source() return null until they are set;
 * initial() takes the same RPoolPhyvalUnitControl the model's constructor takes. The model, the
 * view and the editor widget each have a sgnlContentChanged signal for announcing a change to the
 * unit list. The model implements the item-model calls itself over the bound list, so index,
 * rowCount, data and setData must agree on what a row is.
 */
#pragma once

// The parts of the unit list editor: the model that changes the bound unit
// list in place, the filter proxy, the in-place delegate and the list view
// with its menu, mouse and keys.

#include <bexwall/bexwall_global.h>
#include <bexwall/poolphyval.h>

#include <QAbstractItemModel>
#include <QItemDelegate>
#include <QListView>
#include <QSortFilterProxyModel>

class QMenu;
class QAction;

namespace NS_CANDriver {
namespace N_UnitEdit {

class BEXWALL_EXPORT TUnitLstModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    TUnitLstModel(RPoolPhyvalUnitControl* units, QObject* parent = nullptr);

    void syncToCurrent();
    bool isUnitExisted(QString const& unit) const;
    void add(QModelIndex const& current, QWidget* parent);
    void sort();
    QModelIndex del(QModelIndexList const& indexes, QWidget* parent);
    bool clear(QWidget* parent);

    QModelIndex index(int row, int column, QModelIndex const& parent = QModelIndex()) const override;
    QModelIndex parent(QModelIndex const& child) const override;
    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    // In Qt's usual editing flow the delegate's setModelData ends here with the edited value; the
    // role defaults to Qt::EditRole.
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

signals:
    void sgnlContentChanged();

private:
    RPoolPhyvalUnitControl* m_units;
};

class BEXWALL_EXPORT TUnitLstProxy : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit TUnitLstProxy(QObject* parent = nullptr);
};

class BEXWALL_EXPORT TUnitLstDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit TUnitLstDelegate(QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    void setEditorData(QWidget* editor, QModelIndex const& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, QModelIndex const& index) const override;
    void updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option,
                              QModelIndex const& index) const override;
};

class BEXWALL_EXPORT TUnitLstView : public QListView
{
    Q_OBJECT

public:
    explicit TUnitLstView(QWidget* parent = nullptr);

    void initial(RPoolPhyvalUnitControl* units);
    TUnitLstProxy* proxy() const { return m_proxy; }
    // When the view shows proxy(), its indexes differ from this model's once the proxy filters or
    // sorts, so they must be mapped through the proxy before they reach the model.
    TUnitLstModel* source() const { return m_model; }
    QModelIndexList usersel() const;
    void setFilterWildcard(QString const& pattern, bool caseSensitive);
    void syncToCurrent();
    QMenu* contextMenu() const { return m_menu; }

    void add();
    void del();
    void sort();
    void clear();

signals:
    void sgnlContentChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(QModelIndex const& current, QModelIndex const& previous) override;

private:
    TUnitLstProxy* m_proxy = nullptr;
    TUnitLstModel* m_model = nullptr;
    QMenu* m_menu;
    QAction* m_actDel;
};

} // namespace N_UnitEdit

} // namespace NS_CANDriver
