#pragma once

// The physical-value view ("CAN detail"): one live row per message key
// (identifier, extended flag, channel, direction) with the last payload, its
// length, the frames counted and the time between the last two, and, when
// the project's CAN database knows the identifier, one row per signal with
// its decoded value; besides, one bus-information row per CAN channel (the
// first four, in channel order, above everything else) and one row holding
// the masked keys.
//
// Reception only counts: a message updates its row's frame, count and time.
// A repeating refresh timer writes the texts of the rows that changed. While
// the timer is stopped (reception not started, or the display frozen)
// received messages are dropped. Messages and bus information of a channel
// beyond the fourth are ignored. The database is asked once per key: a row
// keeps the message it was made with until the view is cleared.
//
// An application-message observer and bus-information listener of the
// communication manager while bound to the device control; GUI thread only.

#include <bexwall/recvobserver.h>
#include <gvxclass/cfrmmeta.h>
#include <gvxclass/childframe.h>
#include <gvxclass/itemviews.h>

#include <QHash>

#include <array>

class QTimer;

namespace NS_Brastel {

class TDevControl;

namespace N_PhyvalDetail {

struct RDispOption;
class TTWTopItem_normal;
class TTWTopItem_status;
class TTWTopItem_mask;

// The view's kind: its icon, tool bar and menus.
class TCFrmMeta : public NS_GvxClass::TCFrmMeta
{
    Q_OBJECT

public:
    static TCFrmMeta* getInst();

private:
    explicit TCFrmMeta(QObject* parent);
};

// The view's tree: keeps the options record (the rows read the byte format
// from it), follows the current row with the tool states and shows the rows'
// context menus on a right click (the empty-area menu where no row is).
class TTreeWidget : public NS_GvxClass::TTreeWidget
{
    Q_OBJECT

public:
    TTreeWidget(RDispOption* option, QWidget* parent);

    RDispOption* option() const { return m_option; }
    // Widens the first column, where it is narrower, so that the rows under
    // `parent` (collapsed or not) show their texts whole.
    void fitFirstColumnTo(QTreeWidgetItem const* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    RDispOption* m_option;
};

} // namespace N_PhyvalDetail

class TPhyvalDetailViewdisplay : public NS_GvxClass::TChildFrame,
                                 public NS_CANDriver::TRecvObserver_j1939,
                                 public NS_CANDriver::TBscanBusinfoListening
{
    Q_OBJECT
    GVX_DECLARE_MSGMAP(TPhyvalDetailViewdisplay)

public:
    // The most CAN channels an adapter has: one bus-information row each.
    static constexpr int MaxChannels = 4;

    // Command ids of the Data menu and the rows' context menus.
    enum ECmdID : unsigned int {
        CMD_EXPAND_ITEMS = 10700,
        CMD_COLLAPSE_ITEMS = 10702,
        CMD_FREEZE = 10704,
        CMD_CLEAR = 10706,
        CMD_INC_SORT = 10708,
        CMD_DEC_SORT = 10710,
        CMD_FRESH_PERIOD = 10712,
        CMD_GROUP_BY_CHANNEL = 10714,
        CMD_GROUP_BY_DRCT = 10716,
        CMD_FILTER_ID = 10718,
        CMD_FILTER_ID_ALL = 10720,
        CMD_UNFILTER_ID = 10722,
        CMD_UNFILTER_ID_ALL = 10724,
        CMD_ADD_TO_FLOWVIEW = 10726,
        CMD_ADD_TO_OSCRTVAL = 10728,
    };

    TPhyvalDetailViewdisplay(N_PhyvalDetail::RDispOption* option, NS_GvxClass::TChildFrame** backRef, QWidget* parent);
    ~TPhyvalDetailViewdisplay() override;

    // Registers the view as message observer and bus-information listener
    // through the device control.
    void bind(TDevControl* devControl);
    // The tree's column layout into the record, before the project is saved.
    void fillOption(N_PhyvalDetail::RDispOption& option) const;

    void initRecv() override;
    void tmntRecv(NS_GvxClass::TTskArray* tasks) override;
    void retvRecv(NS_Pandrel::TAppcanRawpack const& message) override;
    void notifyBscanBusinfo(NS_Pandrel::RBscanBusinfoChannel const& info, NS_Pandrel::TBscanRawpack const& received,
                            NS_Pandrel::TBscanRawpack const& summary) override;
    void notifyBscanBustracing(NS_Pandrel::RBscanBustracingAll const& counters) override;

    // Rows, headings and masked rows go; the masked-id row comes back from
    // the record's mask set.
    void clearDisplay();
    // Masks the keys in order: the row of each goes, the key joins the
    // record's mask set and gets a masked row counting from 0.
    void maskKeys(QList<unsigned long long> const& keys);

    // For the tests and the shell.
    N_PhyvalDetail::RDispOption* option() const { return m_option; }
    N_PhyvalDetail::TTreeWidget* tree() const { return m_tree; }
    QTimer* freshTimer() const { return m_timer; }
    QHash<unsigned long long, N_PhyvalDetail::TTWTopItem_normal*> const& items() const { return m_items; }
    N_PhyvalDetail::TTWTopItem_status* statusItem(int channel) const { return m_status.at(size_t(channel)); }
    N_PhyvalDetail::TTWTopItem_mask* maskItem() const { return m_mask; }

    // Hands the current row's oscilloscope items to the main window, one
    // command each.
    void OnAddToOscRTVal(NS_GvxClass::TAction* action);
    void OnAddToOscRTVal_update(NS_GvxClass::TAction* action);
    void OnExpandItems(NS_GvxClass::TAction* action);
    void OnCollapseItems(NS_GvxClass::TAction* action);
    void OnFreezeDisplay(NS_GvxClass::TAction* action);
    void OnFreezeDisplay_update(NS_GvxClass::TAction* action);
    void OnClear(NS_GvxClass::TAction* action);
    void OnIncSort(NS_GvxClass::TAction* action);
    void OnDecSort(NS_GvxClass::TAction* action);
    void OnFreshPeriod(NS_GvxClass::TAction* action);
    void OnFreshPeriod_update(NS_GvxClass::TAction* action);
    void OnGroupByChannel(NS_GvxClass::TAction* action);
    void OnGroupByChannel_update(NS_GvxClass::TAction* action);
    void OnGroupByDrct(NS_GvxClass::TAction* action);
    void OnGroupByDrct_update(NS_GvxClass::TAction* action);
    // The context-menu commands act on the row kept in the action (the
    // current row when the menu was updated); a row that has gone since is
    // not acted on.
    void OnFilterId(NS_GvxClass::TAction* action);
    void OnFilterIdAll(NS_GvxClass::TAction* action);
    void OnUnfilterId(NS_GvxClass::TAction* action);
    void OnUnfilterIdAll(NS_GvxClass::TAction* action);
    void OnAddToFlowview(NS_GvxClass::TAction* action);
    void OnAddToFlowview_update(NS_GvxClass::TAction* action);
    void updateByCurrentItem(NS_GvxClass::TAction* action);
    void OnUnfilterIdAll_update(NS_GvxClass::TAction* action);

public slots:
    void slotFresh();

private:
    bool isDeviceStarted() const;
    void applyHeadview();
    void filterKey(unsigned long long key);
    // The message row or masked row an action carries, when it still lives.
    N_PhyvalDetail::TTWTopItem_normal* liveItem(NS_GvxClass::TAction* action) const;

    N_PhyvalDetail::RDispOption* m_option;
    TDevControl* m_devControl = nullptr;
    N_PhyvalDetail::TTreeWidget* m_tree;
    QHash<unsigned long long, N_PhyvalDetail::TTWTopItem_normal*> m_items;
    QTimer* m_timer;
    std::array<N_PhyvalDetail::TTWTopItem_status*, MaxChannels> m_status{};
    N_PhyvalDetail::TTWTopItem_mask* m_mask = nullptr;
};

} // namespace NS_Brastel
