#pragma once

// The transmit item model: the work context's transmit items as a tree of
// item rows, with one signal row per signal of an item's database message
// under it, through which the user edits the payload as physical values.
// It sends the items (by command, by the send button, by one precise timer
// per periodic item), answers the transmit commands while the transmit view
// is active, and is an application-message observer of the communication
// manager while it lives.
//
// An item goes out only while the device is started and the item is valid;
// the payload is cut or padded with zeros to the data length. A manual send
// the communication manager refuses is not counted and is reported; the
// refusals of a periodic item are logged once per reception, never shown
// per period. Wrong input in an editor is reported and changes nothing.
// GUI thread only.

#include <bexwall/recvobserver.h>
#include <gvxclass/itemviews.h>
#include <gvxclass/msgtarget.h>

#include <QHash>
#include <QMultiHash>
#include <QSet>

namespace NS_CANDriver {
class TCANdataDetail;
class TCANdataID;
class TPoolPhyvalDetail;
} // namespace NS_CANDriver

namespace NS_GvxClass {
class TTimer;
}

namespace NS_Brastel {

class TDevControl;

namespace N_DataTx {

struct RTrstData;
class RTrstItemList;

class TTMdataDetail : public NS_GvxClass::TTreeModel,
                      public NS_GvxClass::TMsgTarget,
                      public NS_CANDriver::TRecvObserver_j1939
{
    Q_OBJECT
    GVX_DECLARE_MSGMAP(TTMdataDetail)

public:
    // Command ids of the transmit Data menu.
    enum ECmdID : unsigned int {
        CMD_NEW = 10500,
        CMD_INSERT = 10501,
        CMD_DEL = 10502,
        CMD_CLEAR = 10503,
        CMD_COPY_INSERT = 10504,
        CMD_SORT = 10505,
        CMD_TRST = 10506,
        CMD_ENABLE_ALL = 10507,
        CMD_DISABLE_ALL = 10508,
        CMD_NEW_FROM_PROJECT_DB = 10509,
    };

    enum EColumn : int {
        COL_ID = 0,
        COL_FORMAT = 1,
        COL_CHANNEL = 2,
        COL_LENGTH = 3,
        COL_CONTENT = 4,
        COL_PROTOCOL = 5,
        COL_TYPE = 6,
        COL_PROPERTY = 7,
        COL_VALID = 8,
        COL_COMMENT = 9,
        COLUMN_COUNT = 10,
    };

    // Registers with the device control as an application-message observer
    // and makes the timers of the periodic items.
    TTMdataDetail(RTrstItemList* list, TDevControl* devControl, NS_GvxClass::TTreeView* view);
    ~TTMdataDetail() override;

    QModelIndex index(int row, int column, QModelIndex const& parent = QModelIndex()) const override;
    QModelIndex parent(QModelIndex const& child) const override;
    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    // A value the cell cannot take is told to the user; a refused
    // identifier or content (or an unknown type) gives false.
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

    void doubleClicked(QMouseEvent* event, QWidget* view) override;
    // A right click opens the transmit Data menu.
    void clicked(QMouseEvent* event, QWidget* view) override;
    void keyPressDel(QKeyEvent* event, NS_GvxClass::TTreeView* view) override;

    void initRecv() override;
    void tmntRecv(NS_GvxClass::TTskArray* tasks) override;
    void retvRecv(NS_Pandrel::TAppcanRawpack const& message) override;

    // True when the communication manager took the item; false while the
    // device is stopped, for an item that is not valid, for an item on a
    // channel that listens only (its controller sends nothing), and when the
    // manager refused it.
    bool transmitItem(RTrstData* item);
    // The send button of the index's item was released.
    void clickTrst(QModelIndex const& index, QWidget* parent);

    void createPeriodTimer(RTrstData* item);
    void removePeriodTimer(RTrstData* item);
    void clearTimers();
    NS_GvxClass::TTimer* periodTimer(RTrstData* item) const { return m_timers.value(item); }

    // Renews the item's database message and its signal rows under `index`.
    void rebindItem(RTrstData* item, QModelIndex const& index);
    RTrstData* insertNewItem(int row);
    void setCurrent(int row, int column);
    bool isItemRow(QModelIndex const& index) const;
    bool isSignalRow(QModelIndex const& index) const;
    // The item of an item row or of a signal row; null otherwise.
    RTrstData* itemOf(QModelIndex const& index) const;
    NS_CANDriver::TCANdataDetail* signalOf(QModelIndex const& index) const;
    // Appends one item per database message, in order: its identifier,
    // format, channel and data length, periodic when the message has a
    // period, linked to a copy of the message.
    void appendItemsFromMessages(QList<NS_CANDriver::TCANdataID const*> const& messages);
    // Lets the user pick messages of the database and appends items for
    // them; a cancelled or empty choice adds nothing.
    void appendItemsFromDb(NS_CANDriver::TPoolPhyvalDetail const* database);

    bool isDevStarted() const;
    bool isJ1939Mode() const;
    TDevControl* devControl() const { return m_devControl; }

    void OnTrst(NS_GvxClass::TAction* action);
    void OnNew(NS_GvxClass::TAction* action);
    void OnNewFromProjectDb(NS_GvxClass::TAction* action);
    void OnInsert(NS_GvxClass::TAction* action);
    void OnCopyInsert(NS_GvxClass::TAction* action);
    void OnEnableAll(NS_GvxClass::TAction* action);
    void OnDisableAll(NS_GvxClass::TAction* action);
    void OnSort(NS_GvxClass::TAction* action);
    void OnDel(NS_GvxClass::TAction* action);
    void OnClear(NS_GvxClass::TAction* action);
    void OnTrst_update(NS_GvxClass::TAction* action);
    // Insert, Copy and insert, DEL: enabled on an item row.
    void OnItemRow_update(NS_GvxClass::TAction* action);
    void OnClear_update(NS_GvxClass::TAction* action);

public slots:
    void currentChanged(QModelIndex const& current) override;
    void slotTimerDriver();

private:
    // The J1939 column's text of an item.
    QString j1939Text(RTrstData const* item) const;
    bool setItemData(RTrstData* item, QModelIndex const& index, QVariant const& value);
    bool setSignalData(RTrstData* item, QModelIndex const& index, QVariant const& value);
    // Edits the J1939 properties in a dialog; false when cancelled.
    bool editJ1939Property(RTrstData* item);
    void startPeriodTimer(RTrstData* item);
    void stopPeriodTimer(RTrstData* item);
    // A new item at `row` (a copy of `source` when given), made current and
    // bound to the project database.
    void insertItemAt(int row, RTrstData const* source);
    // Sends an item by hand; a refusal is reported with its reason.
    bool transmitByHand(RTrstData* item, QWidget* parent);
    // Whether the item's channel runs in listen-only mode, and what a send
    // refused for it says.
    bool listensOnly(RTrstData const* item) const;
    static QString listenOnlyRefusal(RTrstData const* item);
    int rowOf(RTrstData const* item) const;
    void reportColumns(int row, int first, int last);
    void reportColumnOfAll(int first, int last);
    void showError(QString const& message, QWidget* parent = nullptr) const;
    NS_CANDriver::TPoolPhyvalDetail const* pool() const;

    RTrstItemList* m_list;
    TDevControl* m_devControl;
    QHash<RTrstData*, NS_GvxClass::TTimer*> m_timers;
    QMultiHash<unsigned long long, RTrstData*> m_triggers;
    // Periodic items whose refusal was told since their timer last started.
    QSet<RTrstData*> m_refusalTold;
};

} // namespace N_DataTx
} // namespace NS_Brastel
