#pragma once

// Where the signals of one payload lie, and moving them. Position items hold
// a working copy of each signal's name, start byte, start bit and length;
// a table edits them cell by cell and a grid (one row per byte, bit 7 on the
// left) paints every item's bits in its colour and lets the user drag an
// item to a new place. Drops that would leave the payload are refused with a
// message; OK of TPosAdjustDialog writes the copies back into the signals,
// Cancel writes nothing. With apply at once set, every drop is written into
// the signal immediately. Editors commit only values the user changed.
// GUI thread only.

#include <gvxclass/flessdialog.h>
#include <gvxclass/itemviews.h>

#include <QHash>
#include <QItemDelegate>
#include <QList>
#include <QSet>

#include "ui_UIPosAdjustDialog.h"

namespace NS_UTLib {
class IDataDetail;
class TByteOrder;
} // namespace NS_UTLib

namespace NS_GvxClass {
namespace N_PosAdjust {

class TPosData
{
public:
    // Copies the signal's name, start byte, start bit and length.
    explicit TPosData(NS_UTLib::IDataDetail* signal);

    NS_UTLib::TByteOrder const* byteOrder() const;
    // Writes name, start byte, start bit and length back, in this order.
    void accept() const;

    QString name;
    int bytePos;
    int bitPos;
    int len;
    NS_UTLib::IDataDetail* signal;
};

// The items of one payload; owns them. An item's index is its item index.
class TAdjData : public QList<TPosData*>
{
public:
    TAdjData(int byteLength, bool byteLengthFixed);
    virtual ~TAdjData();

    void cleanup();
    // Rebuilds which items cover which absolute bit.
    void hashAdjust();
    QSet<int> getPosDataIndex(int absBit) const;
    void accept();

    int byteLength;
    bool byteLengthFixed;
    bool applyAtOnce;
    QHash<int, QSet<int>> occupancy;

private:
    TAdjData(TAdjData const&) = delete;
    TAdjData& operator=(TAdjData const&) = delete;
};

QColor colorOfItem(int item);

class TTMPosAdjust : public TTableModel
{
    Q_OBJECT

public:
    TTMPosAdjust(TAdjData* data, TTableView* view);

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role) override;

    void currentChanged(QModelIndex const& current) override;

signals:
    void sgnlChgNotify();
    void sgnlEmpItemRequest(int item);

private:
    TAdjData* m_data;
};

class TIDPosAdjust : public QItemDelegate
{
    Q_OBJECT

public:
    explicit TIDPosAdjust(QObject* parent);

    QWidget* createEditor(QWidget* parent, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    void setEditorData(QWidget* editor, QModelIndex const& index) const override;
    // Commits only when the user changed the editor's value.
    void setModelData(QWidget* editor, QAbstractItemModel* model, QModelIndex const& index) const override;
    void updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option,
                              QModelIndex const& index) const override;
};

class TTMGrid;

// The grid's mouse state.
class TMsATN
{
public:
    virtual void mousePress(QMouseEvent* event, TTMGrid* grid) = 0;
    virtual void mouseRelease(QMouseEvent* event, TTMGrid* grid) = 0;
    virtual void mouseMove(QMouseEvent* event, TTMGrid* grid) = 0;
    virtual void drawAdjust(QPainter* painter, QStyleOptionViewItem const& option, int absBit,
                            TTMGrid const* grid) const = 0;
    virtual bool shouldDraw(int item) const = 0;
    virtual bool shouldDrawEmp() const = 0;
    virtual ~TMsATN();
};

// No drag in progress.
class TATN_NONE : public TMsATN
{
public:
    static TATN_NONE* getInst();
    void mousePress(QMouseEvent* event, TTMGrid* grid) override;
    void mouseRelease(QMouseEvent*, TTMGrid*) override {}
    void mouseMove(QMouseEvent*, TTMGrid*) override {}
    void drawAdjust(QPainter*, QStyleOptionViewItem const&, int, TTMGrid const*) const override {}
    bool shouldDraw(int) const override { return true; }
    bool shouldDrawEmp() const override { return true; }
};

// A drag in progress.
class TATN_MOVE : public TMsATN
{
public:
    static TATN_MOVE* getInst();
    void mousePress(QMouseEvent* event, TTMGrid* grid) override;
    void mouseRelease(QMouseEvent* event, TTMGrid* grid) override;
    void mouseMove(QMouseEvent* event, TTMGrid* grid) override;
    void drawAdjust(QPainter* painter, QStyleOptionViewItem const& option, int absBit,
                    TTMGrid const* grid) const override;
    bool shouldDraw(int item) const override { return item != m_item; }
    bool shouldDrawEmp() const override { return false; }

    void setOrgIndex(QModelIndex const& origin, int item, TTMGrid* grid);
    void freshHash(int byteOffset, int bitOffset, TAdjData const* data);
    void adjustToNormal(int& bytePos, int& bitPos, TPosData const* item) const;

    int draggedItem() const { return m_item; }
    QSet<int> preview() const { return m_preview; }

private:
    QModelIndex m_origin;
    QModelIndex m_current;
    int m_item = -1;
    QSet<int> m_preview;
};

class TTMGrid : public TTableModel
{
    Q_OBJECT

public:
    TTMGrid(TAdjData* data, TTableView* view);

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

    static int getAbsPos(QModelIndex const& index);
    void paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const;
    void setAdjResult(int bytePos, int bitPos, TPosData* item);

    TAdjData* adjData() const { return m_data; }
    int emphasized() const { return m_emphasized; }
    TMsATN* state() const { return m_state; }
    void setState(TMsATN* state) { m_state = state; }

signals:
    void sgnlPosChanged(NS_UTLib::IDataDetail const* signal);

public slots:
    void emphasize(int item);
    void adjust();
    void setBytePosZeroBasing(bool zeroBased);

private:
    TAdjData* m_data;
    int m_emphasized;
    TMsATN* m_state;
    bool m_zeroBased;
};

class TIDGrid : public QItemDelegate
{
    Q_OBJECT

public:
    TIDGrid(TAdjData* data, QObject* parent);

    void paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    QWidget* createEditor(QWidget*, QStyleOptionViewItem const&, QModelIndex const&) const override { return nullptr; }
    void setModelData(QWidget*, QAbstractItemModel*, QModelIndex const&) const override {}

private:
    TAdjData* m_data;
};

} // namespace N_PosAdjust

class TPosAdjustDialog : public TFlessDialog, public Ui::UIPosAdjustDialog
{
    Q_OBJECT

public:
    // The item set stays the caller's.
    TPosAdjustDialog(N_PosAdjust::TAdjData* data, QWidget* parent = nullptr);

    N_PosAdjust::TTMPosAdjust* table() const { return m_table; }
    N_PosAdjust::TTMGrid* grid() const { return m_grid; }

public slots:
    void slotLenByte(int byteLength);
    void accept() override;

private:
    N_PosAdjust::TAdjData* m_data;
    N_PosAdjust::TTMPosAdjust* m_table;
    N_PosAdjust::TTMGrid* m_grid;
};

} // namespace NS_GvxClass
