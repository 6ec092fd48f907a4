#pragma once

// The rows of the physical-value view's tree. Every row kind decides what it
// shows in the view's 16 columns (0 "CAN ID", 1 "VALUE", 2 "DLC", 3 "Ch",
// 4 "TxRx", 5-12 the payload bytes, 13 "ASCII", 14 "count", 15 "time
// diff(ms)"), how it counts the frames of its key and which context menu it
// offers.
//
//   TTWTopItem_normal    one message key, with one TTWChildItem_normal per
//                        signal when the project database knows the message
//   TTWTopItem_status    the bus information of one CAN channel, with one
//                        TTWChildItem_status per value
//   TTWTopItem_mask      the masked keys, one TTWChildItem_mask each
//   TTWitemGroup         a heading of the grouping chain
//
// Counting a frame touches no text: a row rewrites its columns on the view's
// refresh, and only when it counted something since the last one. Counts
// above 999999 show as "999999+" and a turning character; time differences
// are capped at 9999999.9 ms.

#include <bexwall/candataid.h>
#include <pandrel/appcanrawpack.h>

#include <QHash>
#include <QList>
#include <QSet>
#include <QTreeWidgetItem>
#include <QVector>

class QPoint;

namespace NS_CANDriver {
class TApvDetail;
}

namespace NS_Brastel {
namespace N_PhyvalDetail {

struct RDispOption;

// The view's columns.
enum EColumn : int {
    COL_ID = 0,
    COL_VALUE = 1,
    COL_DLC = 2,
    COL_CH = 3,
    COL_DRCT = 4,
    COL_BYTE0 = 5,
    COL_ASCII = 13,
    COL_COUNT = 14,
    COL_TIME = 15,
    COLUMN_COUNT = 16,
};

class TTWitem : public QTreeWidgetItem
{
public:
    TTWitem();
    explicit TTWitem(QTreeWidget* tree);
    explicit TTWitem(QTreeWidgetItem* parent);

    // New real-time oscilloscope items of what the row shows (the caller
    // owns them), in value mode with `takeval`; none by default.
    virtual QList<NS_CANDriver::TApvDetail*> createApvDetails(bool takeval) const;
    virtual bool isOscRTValAddable() const;
    virtual bool isFlowviewAddable() const;
    // Shows the row's context menu at a screen position; nothing by default.
    virtual void popupMenu(QPoint const& pos);
};

class TTWitemGroup : public TTWitem
{
public:
    // A heading without parent when the tree is null.
    explicit TTWitemGroup(QTreeWidget* tree);
};

// Counting and the count column's text.
class TDataCountDisplay
{
public:
    static constexpr int CountCap = 999999;

    virtual ~TDataCountDisplay();

    // The count as text; above the cap the cap, "+" and the next spinner
    // character, and the count is held at the cap plus one.
    QString getCountText();

    qint32 count = 0;
    bool changed = false;
    qint32 spinner = 0;
};

class TTWAbsTop : public TTWitem, public TDataCountDisplay
{
public:
    using TTWitem::TTWitem;

    // Counts the frame and takes its time.
    virtual void notifyApppackArrived(NS_Pandrel::TAppcanRawpack const& frame);
    virtual QList<unsigned long long> keysForFilter() const = 0;
    virtual QList<unsigned long long> keysForFlowview() const = 0;
    // Writes the count and time columns when something was counted since
    // the last refresh; false when nothing was.
    virtual bool freshDisplay();
    // Whether the grouping chain moves the row.
    virtual bool isGroupable() const = 0;

    double lastTime = 0; // ms
    double timeDiff = 0; // ms
};

class TTWTopItem : public TTWAbsTop
{
public:
    // The row of a message key; `message` is the database's message of the
    // frame's identifier, or null. The row keeps copies of both.
    TTWTopItem(NS_CANDriver::TCANdataID const* message, NS_Pandrel::TAppcanRawpack const& frame);

    void notifyApppackArrived(NS_Pandrel::TAppcanRawpack const& frame) override;
    bool isFlowviewAddable() const override { return true; }
    // The row's key, then the keys of the transport identifiers the last
    // message came in (same flag, channel and direction).
    QList<unsigned long long> keysForFilter() const override;
    QList<unsigned long long> keysForFlowview() const override { return keysForFilter(); }
    // Orders on identifier, extended flag, channel and direction, in this
    // order of weight.
    unsigned long long sortKey() const;

    NS_CANDriver::TCANdataID const& message() const { return m_message; }
    NS_Pandrel::TAppcanRawpack const& frame() const { return m_frame; }
    unsigned long long key() const { return m_key; }

protected:
    NS_CANDriver::TCANdataID m_message;
    NS_Pandrel::TAppcanRawpack m_frame;
    unsigned long long m_key;
};

class TTWChildItem_normal;

class TTWTopItem_normal : public TTWTopItem
{
public:
    // Without parent: the view places the row. `tree` is not used here; the
    // row reads the byte format from the tree it is placed in.
    TTWTopItem_normal(NS_CANDriver::TCANdataID const* message, NS_Pandrel::TAppcanRawpack const& frame,
                      QTreeWidget* tree);

    bool freshDisplay() override;
    bool isGroupable() const override { return true; }
    void popupMenu(QPoint const& pos) override;
    // Each signal row's value on the payload; a multiplexed signal the
    // switch does not select keeps its text.
    void freshChildren(QByteArray const& payload);

private:
    QVector<TTWChildItem_normal*> m_signalRows; // the children, in order
};

class TTWChildItem_normal : public TTWitem
{
public:
    TTWChildItem_normal(NS_CANDriver::TCANdataDetail const& signal, QTreeWidgetItem* parent);

    NS_CANDriver::TCANdataDetail const& signal() const { return m_signal; }
    // One item of the signal in the parent's message, channel and direction.
    QList<NS_CANDriver::TApvDetail*> createApvDetails(bool takeval) const override;
    bool isOscRTValAddable() const override { return true; }
    void popupMenu(QPoint const& pos) override;
    // Shows the signal's value on the payload; without a value (a switch
    // that does not select the signal) the last text stays.
    void freshValue(QByteArray const& payload);

private:
    NS_CANDriver::TCANdataDetail m_signal;
    QString m_value; // the VALUE text shown
};

class TTWTopItem_status : public TTWAbsTop
{
public:
    // Appended to the tree's top level.
    TTWTopItem_status(int channel, QTreeWidget* tree);

    void notifyApppackArrived(NS_Pandrel::TAppcanRawpack const& frame) override;
    bool freshDisplay() override;
    QList<unsigned long long> keysForFilter() const override { return {}; }
    QList<unsigned long long> keysForFlowview() const override { return {}; }
    bool isGroupable() const override { return false; }

    int channel() const { return m_channel; }
    NS_CANDriver::TCANdataID const& message() const { return m_message; }
    // One item of the bus state, named "bscan bus status-CAN<n>".
    QList<NS_CANDriver::TApvDetail*> createApvDetails(bool takeval) const override;
    bool isOscRTValAddable() const override { return true; }
    void popupMenu(QPoint const& pos) override;

private:
    int m_channel;
    NS_CANDriver::TCANdataID m_message;
    NS_CANDriver::TCANdataDetail m_state;
    NS_Pandrel::TAppcanRawpack m_frame;
};

class TTWChildItem_status : public TTWitem
{
public:
    TTWChildItem_status(NS_CANDriver::TCANdataDetail const& signal, QTreeWidgetItem* parent);

    NS_CANDriver::TCANdataDetail const& signal() const { return m_signal; }
    // One item of the value on the parent's channel, named "<value>-CAN<n>".
    QList<NS_CANDriver::TApvDetail*> createApvDetails(bool takeval) const override;
    bool isOscRTValAddable() const override { return true; }
    void popupMenu(QPoint const& pos) override;

private:
    NS_CANDriver::TCANdataDetail m_signal;
};

class TTWChildItem_mask;

class TTWTopItem_mask : public TTWAbsTop
{
public:
    // Appended to the tree's top level, one row per key.
    TTWTopItem_mask(QSet<unsigned long long> const& keys, QTreeWidget* tree);

    // Counts a frame in the key's row; false when the key has none.
    bool countFrame(unsigned long long key);
    void insertKey(unsigned long long key);
    void removeKey(unsigned long long key);
    void clearKeys();
    // The row of a key, or null.
    TTWChildItem_mask* row(unsigned long long key) const { return m_rows.value(key); }
    int rowCount() const { return m_rows.size(); }

    void notifyApppackArrived(NS_Pandrel::TAppcanRawpack const&) override {}
    QList<unsigned long long> keysForFilter() const override { return {}; }
    QList<unsigned long long> keysForFlowview() const override { return {}; }
    // Refreshes the count of every row.
    bool freshDisplay() override;
    bool isGroupable() const override { return false; }
    void popupMenu(QPoint const& pos) override;

private:
    QHash<unsigned long long, TTWChildItem_mask*> m_rows;
};

class TTWChildItem_mask : public TTWitem, public TDataCountDisplay
{
public:
    TTWChildItem_mask(unsigned long long key, QTreeWidgetItem* parent);

    void freshCount();
    void popupMenu(QPoint const& pos) override;
    unsigned long long key() const { return m_key; }

private:
    unsigned long long m_key;
};

} // namespace N_PhyvalDetail
} // namespace NS_Brastel
