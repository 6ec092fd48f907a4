#pragma once

// The message list of the CAN database edit view: the model over the
// document's messages with the message editing operations (new, copy,
// edit, delete, clear, channel and source address of several), the proxy
// that sorts by name or identifier and filters by wildcard, and the list
// view that turns buttons, menu, keys and mouse into model calls. The
// model keeps pointers into the document only; the document owns the
// messages. GUI thread only.

#include <bexwall/bexwall_global.h>
#include <bexwall/poolphyval.h>

#include <QAbstractItemModel>
#include <QListView>
#include <QSortFilterProxyModel>

class QAction;
class QMenu;

namespace NS_CANDriver {
namespace N_CANdb {

class BEXWALL_EXPORT TIDLstModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    TIDLstModel(TPoolPhyvalDetail* db, QObject* parent = nullptr);

    QModelIndex index(int row, int column, QModelIndex const& parent = QModelIndex()) const override;
    QModelIndex parent(QModelIndex const& child) const override;
    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;

    // With the flag set every row also shows period, channel and comment.
    void showInfAssist(bool show);
    // Takes the document's messages again. Re-reading changes nothing in the
    // document, so it reports no change.
    void syncToCurrent();

    void newCANid(QModelIndex const& current, QWidget* parent);
    void copyAndInsCANid(QModelIndex const& current, QWidget* parent);
    void editCANid(QModelIndex const& current, QWidget* parent);
    // The index to make current afterwards; invalid when none.
    QModelIndex delCANid(QList<QModelIndex> const& rows, QWidget* parent);
    void clearCANid(QWidget* parent);
    void editUnifyChannel(QList<QModelIndex> const& rows, QWidget* parent);
    void editUnifySA(QList<QModelIndex> const& rows, QWidget* parent);

    // Runs the dialog for the new message and puts it after the current row;
    // takes ownership of the message (deleted when cancelled).
    void doAddCANid(QModelIndex const& current, TCANdataID* message, QWidget* parent);
    // The message dialog; true when the user accepted.
    bool doEditCANid(bool isNew, TCANdataID* message, QWidget* parent);

    // The message a model index carries; null for an invalid index.
    static TCANdataID* messageOf(QModelIndex const& index);

signals:
    void sgnlContentChanged();
    void sgnlEditedNotify(NS_CANDriver::TCANdataID* message);
    void sgnlBeselNotify(NS_CANDriver::TCANdataID* message, QModelIndex const& index);

private:
    // Files the message under another key, at the end of the document's order.
    void rekey(TCANdataID* message, unsigned int id, bool extended);

    TPoolPhyvalDetail* m_db;
    QList<TCANdataID*> m_rows;
    bool m_infAssist = false;
    bool m_lastExtended = true;
};

class BEXWALL_EXPORT TIDLstProxy : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit TIDLstProxy(QObject* parent = nullptr);

protected:
    // Display role: names, locale-aware; any other role: identifier keys,
    // so standard identifiers come before extended ones.
    bool lessThan(QModelIndex const& left, QModelIndex const& right) const override;
};

class BEXWALL_EXPORT TIDLstView : public QListView
{
    Q_OBJECT

public:
    explicit TIDLstView(QWidget* parent = nullptr);

    void initial(TPoolPhyvalDetail* db);
    void syncToCurrent();
    void setFilterWildcard(QString const& pattern, bool caseSensitive);
    void sortByName();
    void sortByID();
    TIDLstProxy* proxy() const { return m_proxy; }
    TIDLstModel* source() const { return m_model; }

    void newCANid();
    void copyAndInsCANid();
    void editCANid();
    void delCANid();
    void clearCANid();
    void editUnifyChannel();
    void editUnifySA();
    void showInfAssist(bool show);
    // The selected rows as model indexes.
    QList<QModelIndex> usersel() const;

    // The context menu's actions, in menu order.
    QList<QAction*> menuActions() const;

signals:
    void sgnlBeselNotify(NS_CANDriver::TCANdataID* message);
    void sgnlEditedNotify(NS_CANDriver::TCANdataID* message);
    void sgnlContentChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(QModelIndex const& current, QModelIndex const& previous) override;

private:
    QModelIndex currentSource() const;
    void notifyCurrent();

    QMenu* m_menu;
    QAction* m_actAdd;
    QAction* m_actCopy;
    QAction* m_actDel;
    QAction* m_actEdit;
    QAction* m_actSortName;
    QAction* m_actSortID;
    QAction* m_actClear;
    TIDLstProxy* m_proxy = nullptr;
    TIDLstModel* m_model = nullptr;
};

} // namespace N_CANdb
} // namespace NS_CANDriver
