#pragma once

// The OBD client's task table: the record's tasks as a sortable flat table,
// edited in place, with a context menu and a column whose cells are send
// buttons. The model works on the record's task list itself; the proxy only
// changes the order shown, never the order of the list.

#include <gvxclass/refusededit.h>

#include <QItemDelegate>
#include <QList>
#include <QModelIndex>
#include <QSortFilterProxyModel>
#include <QTreeView>

class QMenu;
class QAction;

namespace NS_Brastel {
namespace N_OBDClient {

struct ROBDClientData;
struct ROBDClientTask;

class TTMdata : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum EColumn { COL_SID, COL_OPTVAL, COL_USEFID, COL_RSPWANT, COL_SEND, COL_COMMENT, COL_COUNT };

    TTMdata(QList<ROBDClientTask*>* tasks, QObject* parent);

    // The edit commands; indexes are this model's; `parent` carries the
    // messages.
    void addTask(QModelIndex const& current, QWidget* parent);
    void copyAndInsertTask(QModelIndex const& current, QWidget* parent);
    void clearTasks(QWidget* parent);
    // The index to make current afterwards, or an invalid one.
    QModelIndex removeTasks(QList<QModelIndex> const& indexes, QWidget* parent);

    QModelIndex index(int row, int column, QModelIndex const& parent = QModelIndex()) const override;
    QModelIndex parent(QModelIndex const& child) const override;
    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

private:
    void insertTask(ROBDClientTask* task, int row);

    QList<ROBDClientTask*>* m_tasks;
};

class TTMproxy : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit TTMproxy(QObject* parent);

protected:
    bool lessThan(QModelIndex const& left, QModelIndex const& right) const override;
};

class TIDdata : public QItemDelegate
{
    Q_OBJECT

public:
    TIDdata(QPersistentModelIndex const* press, QObject* parent);

    void paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    QWidget* createEditor(QWidget* parent, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    void setEditorData(QWidget* editor, QModelIndex const& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, QModelIndex const& index) const override;
    void updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option,
                              QModelIndex const& index) const override;

private:
    QPersistentModelIndex const* m_press; // the view's held press
    // Option bytes the parser refused: the cell's next editor starts from
    // them.
    mutable NS_GvxClass::TRefusedEdit m_refused;
};

class TTVdata : public QTreeView
{
    Q_OBJECT

public:
    explicit TTVdata(QWidget* parent);

    void setClientData(ROBDClientData* data);
    // The tasks of the selected rows, one per row, in the order of the
    // view's selected indexes.
    QList<ROBDClientTask*> selectedTasks() const;

    void addTask();
    void copyAndInsertTask();
    void deleteTasks();
    void clearTasks();

    // For the tests: the context menu and its entries.
    QMenu* contextMenu() const { return m_menu; }
    QAction* actionSend() const { return m_actSend; }
    QAction* actionAdd() const { return m_actAdd; }
    QAction* actionCopy() const { return m_actCopy; }
    QAction* actionDelete() const { return m_actDelete; }
    QAction* actionClear() const { return m_actClear; }
    QModelIndex heldPress() const { return m_press; }
    TTMdata* sourceModel() const { return m_model; }

signals:
    // Asks for the selected tasks to be sent.
    void sgnlUserCommand();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QList<QModelIndex> selectedSourceIndexes() const;
    QModelIndex toSource(QModelIndex const& index) const;

    QMenu* m_menu;
    QAction* m_actSend;
    QAction* m_actAdd;
    QAction* m_actCopy;
    QAction* m_actDelete;
    QAction* m_actClear;
    QPersistentModelIndex m_press; // a press on a send cell, until its release
    TTMdata* m_model = nullptr;
    TTMproxy* m_proxy = nullptr;
};

} // namespace N_OBDClient
} // namespace NS_Brastel
