#pragma once

// The signals of the message that is current in the database edit view: the
// table model with its editing operations (new, copy, delete, clear, sort,
// automatic active range) and the display-format and multiplexer dialogs it
// opens, the in-place editors of its cells, the table view that turns
// buttons, menu, keys and mouse into model calls, and the byte-by-bit grid
// in which the user moves a signal. Both views edit the document in place;
// the message owns its signals. GUI thread only.

#include <bexwall/bexwall_global.h>
#include <bexwall/idlstview.h>
#include <bexwall/poolphyval.h>

#include <gvxclass/itemviews.h>
#include <gvxclass/posadjust.h>

#include <quillon/textdisplay.h>

#include <QAbstractTableModel>
#include <QItemDelegate>
#include <QTableView>

class QAction;
class QMenu;

namespace NS_CANDriver {
namespace N_CANdb {

class BEXWALL_EXPORT TMsgTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum EColumn : int {
        COL_NAME = 0,
        COL_BYTE = 1,
        COL_BIT = 2,
        COL_ABSBIT = 3,
        COL_LEN = 4,
        COL_LSB = 5,
        COL_OFFSET = 6,
        COL_TYPE = 7,
        COL_ORDER = 8,
        COL_UNIT = 9,
        COL_DISP = 10,
        COL_ROLE = 11,
        COL_MIN = 12,
        COL_MAX = 13,
        COL_COMMENT = 14,
        COL_COUNT = 15,
    };

    TMsgTableModel(TPoolPhyvalDetail* db, QObject* parent = nullptr);

    // Null shows no signals.
    void setCANid(TCANdataID* message);
    TCANdataID* message() const { return m_message; }
    TPoolPhyvalDetail* db() const { return m_db; }

    QModelIndex index(int row, int column, QModelIndex const& parent = QModelIndex()) const override;
    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;

    // Each returns the index to make current (column 0), invalid when none.
    QModelIndex newCANMsg(QModelIndex const& current, QWidget* parent);
    QModelIndex copyAndInsCANMsg(QModelIndex const& current, QWidget* parent);
    QModelIndex delCANMsg(QModelIndex const& current, QWidget* parent);
    void clearCANMsg(QWidget* parent);
    void sortCANMsg(QWidget* parent);
    void autoMnMxCANMsg(QModelIndex const& current, QWidget* parent);
    void updateCANMsg(TCANdataDetail const* signal);
    void notifyBytePosBaseChanged();
    // The editor dialog of the clicked column (display format, signal role).
    void doubleClicked(QMouseEvent* event, QModelIndex const& index, QWidget* parent);

    static TCANdataDetail* signalOf(QModelIndex const& index);

signals:
    void sgnlContentChanged();
    void sgnlLayoutChanged(NS_CANDriver::TCANdataID* message, int row);
    void sgnlAddEnumPropertyRequest(NS_UTLib::N_TextDisplay::REnumProperty const& property);

private:
    bool zeroBased() const;
    void announceRow(int row);
    // The display-format dialog on the signal; true when it changed it.
    bool editTextDisplay(TCANdataDetail* signal, QWidget* parent);

    TPoolPhyvalDetail* m_db;
    TCANdataID* m_message = nullptr;
};

class BEXWALL_EXPORT TMsgDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit TMsgDelegate(QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    void setEditorData(QWidget* editor, QModelIndex const& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, QModelIndex const& index) const override;
    void updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option,
                              QModelIndex const& index) const override;
};

class BEXWALL_EXPORT TMsgTableView : public QTableView
{
    Q_OBJECT

public:
    explicit TMsgTableView(QWidget* parent = nullptr);

    void initial(TPoolPhyvalDetail* db);
    void setCANid(TCANdataID* message);
    void newCANMsg();
    void copyAndInsCANMsg();
    void delCANMsg();
    void autoMnMxCANMsg();
    void sortCANMsg();
    void clearCANMsg();
    void updateCANMsg(TCANdataDetail const* signal);
    void notifyBytePosBaseChanged();
    // Shows or hides the start byte and the bit within it.
    void showByteAndBitPos(bool show);
    TMsgTableModel* source() const { return m_model; }

    // The context menu's actions, in menu order.
    QList<QAction*> menuActions() const;

signals:
    void sgnlBeselNotify(int row);
    void sgnlLayoutChanged(NS_CANDriver::TCANdataID* message, int row);
    void sgnlContentChanged();
    void sgnlAddEnumPropertyRequest(NS_UTLib::N_TextDisplay::REnumProperty const& property);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(QModelIndex const& current, QModelIndex const& previous) override;

private:
    // Widens the name column to the longest name of the message shown.
    void fitNameColumn();

    QMenu* m_menu = nullptr;
    QAction* m_actAdd = nullptr;
    QAction* m_actCopy = nullptr;
    QAction* m_actAutoMnMx = nullptr;
    QAction* m_actDel = nullptr;
    QAction* m_actSort = nullptr;
    QAction* m_actClear = nullptr;
    TMsgTableModel* m_model = nullptr;
};

class BEXWALL_EXPORT TPosAdjTableView : public NS_GvxClass::TTableView
{
    Q_OBJECT

public:
    explicit TPosAdjTableView(QWidget* parent = nullptr);
    ~TPosAdjTableView() override;

    // Null empties the grid.
    void setCANid(TCANdataID* message);
    void setBytePosZeroBasing(bool zeroBased);
    void emphasize(int row);
    void adjust();
    NS_GvxClass::N_PosAdjust::TTMGrid* source() const { return m_grid; }

signals:
    void sgnlCANMsgPosChanged(NS_CANDriver::TCANdataDetail const* signal);
    void sgnlContentChanged();

private:
    NS_GvxClass::N_PosAdjust::TAdjData m_data;
    NS_GvxClass::N_PosAdjust::TTMGrid* m_grid;
};

} // namespace N_CANdb
} // namespace NS_CANDriver

Q_DECLARE_METATYPE(NS_CANDriver::TCANdataDetail const*)
