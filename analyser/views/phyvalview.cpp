/*
 * Implements the physical-value detail window: its frame kind with menus and toolbar, a tree
 * widget for its rows, and the child frame that fills the tree from received CAN messages. Once
 * bound to a device control, the view hears each message through retvRecv and each bus summary
 * through notifyBscanBusinfo. It creates a row per message key in m_items, a status row per
 * channel in m_status, and the mask row m_mask for filtered keys. Rows take data as it arrives,
 * and slotFresh, run by m_timer every option period, has them refresh their texts. Commands reach
 * the On… handlers through the message map, each paired with an update handler that sets its
 * action's state. The options record outlives the view; the view applies its column layout on
 * construction and writes it back on destruction.
 */
#include "views/phyvalview.h"

#include "shell/commandids.h"
#include "shell/devcontrol.h"
#include "shell/mainwnd.h"
#include "views/phyvalgroup.h"
#include "views/phyvalitems.h"
#include "views/phyvaloption.h"
#include "views/viewkind.h"

#include <bexwall/canidkey.h>
#include <bexwall/commng.h>
#include <bexwall/poolphyval.h>
#include <gvxclass/action.h>
#include <gvxclass/application.h>
#include <gvxclass/dispatch.h>
#include <gvxclass/inputdialog.h>
#include <gvxclass/mainframe.h>
#include <gvxclass/menu.h>
#include <gvxclass/toolbar.h>
#include <pandrel/appcanrawpack.h>
#include <pandrel/bscaninfo.h>
#include <quillon/imgconvert.h>
#include <quillon/msgobj.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>

namespace NS_Brastel {

using N_PhyvalDetail::TTWTopItem_mask;
using N_PhyvalDetail::TTWTopItem_normal;
using N_PhyvalDetail::TTWTopItem_status;

namespace {

// The application's main frame, or null when there is no application instance. It parents the
// shared context menu and supplies the child-window menu.
QWidget* mainFrame()
{
    NS_GvxClass::TApplication* const app = NS_GvxClass::TApplication::inst();
    return app ? app->getMainFrame() : nullptr;
}

} // namespace

namespace N_PhyvalDetail {

TCFrmMeta* TCFrmMeta::getInst()
{
    // The frame kind is obtained through viewKindOf, with a factory that builds it on the given
    // parent.
    return viewKindOf<TCFrmMeta>([](QObject* parent) { return new TCFrmMeta(parent); });
}

TCFrmMeta::TCFrmMeta(QObject* parent)
    : NS_GvxClass::TCFrmMeta(parent)
{
    using TView = TPhyvalDetailViewdisplay;
    setIcon(NS_UTLib::TImgConvert::buildICONFrmQRC_LIGHT_ACTV(QStringLiteral("id_view")));
    NS_GvxClass::TToolBar* toolBar = insertToolBar(QStringLiteral("phyval_toolbar"), nullptr);
    insertMenu(TMainWnd::menuFile());
    insertMenu(TMainWnd::menuPhyvalDetail());
    insertMenu(TMainWnd::menuSystem());
    // The child-window menu is added only when the main frame is a TMainFrame.
    if (auto* frame = qobject_cast<NS_GvxClass::TMainFrame*>(mainFrame()))
        insertMenu(frame->getMenuOfChildList());
    insertMenu(TMainWnd::menuHelp());

    // The actions are those of the menus built above.
    for (unsigned int const id :
         {unsigned(CMD_DEV_START), unsigned(CMD_DEV_STOP), 0u, unsigned(CMD_IMPORT_CANDB), 0u,
          unsigned(TView::CMD_EXPAND_ITEMS), unsigned(TView::CMD_COLLAPSE_ITEMS), unsigned(TView::CMD_INC_SORT),
          unsigned(TView::CMD_DEC_SORT), 0u, unsigned(TView::CMD_GROUP_BY_CHANNEL), unsigned(TView::CMD_GROUP_BY_DRCT),
          0u, unsigned(TView::CMD_FREEZE), unsigned(TView::CMD_CLEAR)}) {
        // A zero in the list stands for a separator; an id with no registered action is skipped.
        if (id == 0)
            toolBar->insertSeparator();
        else if (NS_GvxClass::TAction* action = NS_GvxClass::TAction::getAction(id))
            toolBar->insertAction(action);
    }
}

TTreeWidget::TTreeWidget(RDispOption* option, QWidget* parent)
    : NS_GvxClass::TTreeWidget(parent)
    , m_option(option)
{
    // Any change of the current row recomputes the tool states, because the filter and add
    // commands follow the current row (see updateByCurrentItem).
    connect(this, &QTreeWidget::currentItemChanged, this, [] { NS_GvxClass::gvx_update_tool_factors(false); });
}

// Widens column 0, and never narrows it, to the widest child's size hint plus the indentation at
// the children's depth.
void TTreeWidget::fitFirstColumnTo(QTreeWidgetItem const* parent)
{
    // As the delegate draws them, behind the indentation of their depth.
    QStyleOptionViewItem const option = viewOptions();
    // Children of a top-level row are one level deep, plus one more when the root is decorated,
    // and each ancestor adds one. Children of a top-level status row in a decorated tree therefore
    // get two indentations.
    int depth = rootIsDecorated() ? 2 : 1;
    for (QTreeWidgetItem const* above = parent->parent(); above; above = above->parent())
        ++depth;
    int needed = 0;
    for (int i = 0; i < parent->childCount(); ++i) {
        QModelIndex const index = indexFromItem(parent->child(i), 0);
        needed = std::max(needed, itemDelegate(index)->sizeHint(option, index).width());
    }
    needed += depth * indentation();
    if (columnWidth(0) < needed)
        setColumnWidth(0, needed);
}

void TTreeWidget::mousePressEvent(QMouseEvent* event)
{
    // The base class handles the press before any menu shows.
    NS_GvxClass::TTreeWidget::mousePressEvent(event);
    if (event->button() != Qt::RightButton)
        return;
    // A row of the view's own item type opens its own menu. A click anywhere else, including on
    // items of other types, opens the shared filter menu.
    if (auto* row = dynamic_cast<TTWitem*>(itemAt(event->pos()))) {
        row->popupMenu(event->globalPos());
        return;
    }
    // One menu serves every tree: it is built once and parented to the main frame. The QPointer
    // turns null if that frame deletes the menu, and the menu is then built again.
    static QPointer<NS_GvxClass::TMenu> s_menu;
    if (!s_menu) {
        auto text = [](char const* source) {
            return QCoreApplication::translate("N_PhyvalDetail::TTreeWidget", source);
        };
        s_menu = new NS_GvxClass::TMenu(QString(), mainFrame());
        s_menu->insertAction(TPhyvalDetailViewdisplay::CMD_FILTER_ID_ALL, text("filter id All(&F)"));
        s_menu->insertSeparator();
        s_menu->insertAction(TPhyvalDetailViewdisplay::CMD_UNFILTER_ID_ALL, text("un filter id All(&U)"));
    }
    s_menu->exec(event->globalPos());
}

} // namespace N_PhyvalDetail

GVX_IMPLEMENT_MSGMAP(TPhyvalDetailViewdisplay, NS_GvxClass::TChildFrame)

TPhyvalDetailViewdisplay::TMsgHandlerTable const& TPhyvalDetailViewdisplay::_init_msg_handlers()
{
    using T = TPhyvalDetailViewdisplay;
    // Each command has a handler and an update handler. The filter and unfilter-one commands use
    // updateByCurrentItem, which stores the current row in the action for the handler to find.
    mapMsg(CMD_EXPAND_ITEMS, &T::OnExpandItems, &T::OnActionEnable_update);
    mapMsg(CMD_COLLAPSE_ITEMS, &T::OnCollapseItems, &T::OnActionEnable_update);
    mapMsg(CMD_FREEZE, &T::OnFreezeDisplay, &T::OnFreezeDisplay_update);
    mapMsg(CMD_CLEAR, &T::OnClear, &T::OnActionEnable_update);
    mapMsg(CMD_INC_SORT, &T::OnIncSort, &T::OnActionEnable_update);
    mapMsg(CMD_DEC_SORT, &T::OnDecSort, &T::OnActionEnable_update);
    mapMsg(CMD_FRESH_PERIOD, &T::OnFreshPeriod, &T::OnFreshPeriod_update);
    mapMsg(CMD_GROUP_BY_CHANNEL, &T::OnGroupByChannel, &T::OnGroupByChannel_update);
    mapMsg(CMD_GROUP_BY_DRCT, &T::OnGroupByDrct, &T::OnGroupByDrct_update);
    mapMsg(CMD_FILTER_ID, &T::OnFilterId, &T::updateByCurrentItem);
    mapMsg(CMD_FILTER_ID_ALL, &T::OnFilterIdAll, &T::updateByCurrentItem);
    mapMsg(CMD_UNFILTER_ID, &T::OnUnfilterId, &T::updateByCurrentItem);
    mapMsg(CMD_UNFILTER_ID_ALL, &T::OnUnfilterIdAll, &T::OnUnfilterIdAll_update);
    mapMsg(CMD_ADD_TO_FLOWVIEW, &T::OnAddToFlowview, &T::OnAddToFlowview_update);
    mapMsg(CMD_ADD_TO_OSCRTVAL, &T::OnAddToOscRTVal, &T::OnAddToOscRTVal_update);
    return msgHandlers();
}

TPhyvalDetailViewdisplay::TPhyvalDetailViewdisplay(N_PhyvalDetail::RDispOption* option,
                                                   NS_GvxClass::TChildFrame** backRef, QWidget* parent)
    : NS_GvxClass::TChildFrame(N_PhyvalDetail::TCFrmMeta::getInst(), backRef, parent)
    , m_option(option)
    , m_tree(new N_PhyvalDetail::TTreeWidget(option, this))
    , m_timer(new QTimer(this))
{
    setWndTitle(tr("CAN detail"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_tree);

    // A fixed-pitch font keeps the byte columns aligned.
    QFont font(QStringLiteral("Courier"), 10);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    m_tree->setFont(font);
    m_tree->setColumnCount(N_PhyvalDetail::COLUMN_COUNT);
    // Five titles, eight byte columns named 0 to 7, then three more: 16 in all, the same as
    // RDispOption::ColumnCount.
    QStringList headers{tr("CAN ID"), tr("VALUE"), tr("DLC"), tr("Ch"), tr("TxRx")};
    for (int i = 0; i < 8; ++i)
        headers << QString::number(i);
    headers << tr("ASCII") << tr("count") << tr("time diff(ms)");
    m_tree->setHeaderLabels(headers);
    for (int i = 0; i < 8; ++i)
        m_tree->setColumnWidth(N_PhyvalDetail::COL_BYTE0 + i, 35);
    // Sets every column's visual position, visibility and width from the option.
    applyHeadview();
    // A stored width may be narrower than its title ("TxRx" by default).
    NS_GvxClass::fitSectionsToTitles(m_tree->header());

    // The timer runs only after initRecv or a freeze toggle, and its interval follows the option's
    // period.
    m_timer->setInterval(m_option->period);
    connect(m_timer, &QTimer::timeout, this, &TPhyvalDetailViewdisplay::slotFresh);
}

TPhyvalDetailViewdisplay::~TPhyvalDetailViewdisplay()
{
    // Detaching from the device first stops messages from arriving while the rows go. The pointers
    // in m_items, m_status and m_mask point at items of the tree, so they are dropped once the
    // tree is cleared. The final layout is then written back to the option, which outlives the
    // view.
    m_timer->stop();
    bind(nullptr);
    m_tree->clear();
    m_items.clear();
    m_status.fill(nullptr);
    m_mask = nullptr;
    m_option->forgetGroupItems();
    m_option->fillHeadview(m_tree);
}

void TPhyvalDetailViewdisplay::applyHeadview()
{
    QHeaderView* header = m_tree->header();
    for (int i = 0; i < N_PhyvalDetail::RDispOption::ColumnCount; ++i) {
        N_PhyvalDetail::RHeadColumn const& column = m_option->headview.at(i);
        // moveSection takes the section's current visual index, which is looked up again for each
        // column because earlier moves shift it.
        header->moveSection(header->visualIndex(i), column.vsl_index);
        header->setSectionHidden(i, !column.visible);
        m_tree->setColumnWidth(i, column.width);
    }
}

void TPhyvalDetailViewdisplay::bind(TDevControl* devControl)
{
    // Leaves the previous control's observer lists before joining the new one's; a null control
    // just leaves. Binding the same control again removes it and inserts it once more.
    if (m_devControl) {
        m_devControl->removeRecvObserver_j1939(this);
        m_devControl->removeBscanBusinfoListening(this);
    }
    m_devControl = devControl;
    if (m_devControl) {
        m_devControl->insertRecvObserver_j1939(this);
        m_devControl->insertBscanBusinfoListening(this);
    }
}

void TPhyvalDetailViewdisplay::fillOption(N_PhyvalDetail::RDispOption& option) const
{
    option.fillHeadview(m_tree);
}

bool TPhyvalDetailViewdisplay::isDeviceStarted() const
{
    // True only with a bound control whose communication manager reports started.
    return m_devControl && m_devControl->comMng()->isStarted();
}

void TPhyvalDetailViewdisplay::initRecv()
{
    // Called when reception starts. The view clears if the option asks for it, and the tool update
    // then enables freezing.
    if (m_option->clear_onactv)
        clearDisplay();
    m_timer->start();
    NS_GvxClass::gvx_update_tool_factors(false);
}

void TPhyvalDetailViewdisplay::tmntRecv(NS_GvxClass::TTskArray*)
{
    // With the timer stopped, retvRecv drops any later message; the final refresh shows everything
    // received so far.
    m_timer->stop();
    slotFresh();
}

void TPhyvalDetailViewdisplay::retvRecv(NS_Pandrel::TAppcanRawpack const& message)
{
    // Messages are taken only while the view refreshes, so a frozen view drops them, and only on
    // channels below MaxChannels.
    if (!m_timer->isActive() || message.channel >= unsigned(MaxChannels))
        return;
    // The key combines identifier, direction, channel and type, so one identifier seen on two
    // channels gets two rows.
    unsigned long long const key = NS_CANDriver::formatCANidWithDrctAndChannelAndType(message);
    // A masked key is handed to the mask row and goes no further.
    if (m_mask && m_mask->countFrame(key))
        return;
    if (TTWTopItem_normal* item = m_items.value(key)) {
        item->notifyApppackArrived(message);
        return;
    }
    // When the pool knows the identifier, the row is given its definition. Without a device
    // control or a match, the row gets null.
    NS_CANDriver::TCANdataID const* known =
        m_devControl ? m_devControl->poolPhyvalDetail()->findByCANid(message.id, message.extended) : nullptr;
    auto* item = new TTWTopItem_normal(known, message, m_tree);
    // Placed under the grouping headings before it is recorded in m_items.
    m_option->placeItem(message, item, m_tree);
    m_items.insert(key, item);
    item->setExpanded(true);
    item->notifyApppackArrived(message);
}

void TPhyvalDetailViewdisplay::notifyBscanBusinfo(NS_Pandrel::RBscanBusinfoChannel const&,
                                                  NS_Pandrel::TBscanRawpack const&,
                                                  NS_Pandrel::TBscanRawpack const& summary)
{
    int const channel = summary.channel;
    if (channel >= MaxChannels)
        return;
    // A reference into m_status, so creating the row below also fills the slot.
    TTWTopItem_status*& slot = m_status[size_t(channel)];
    if (!slot) {
        slot = new TTWTopItem_status(channel, m_tree);
        // The constructor adds the row to the tree; it is taken out and put back at the count of
        // status rows for lower channels. With rows for channels 0 and 2, channel 1 gets before =
        // 1 and lands between them.
        m_tree->takeTopLevelItem(m_tree->indexOfTopLevelItem(slot));
        // Bus rows lead the tree in channel order.
        int const before = int(std::count_if(m_status.begin(), m_status.begin() + channel,
                                             [](TTWTopItem_status const* other) { return other != nullptr; }));
        m_tree->insertTopLevelItem(before, slot);
        m_tree->fitFirstColumnTo(slot);
    }
    // The summary is converted to an application pack, the form the status row takes.
    slot->notifyApppackArrived(NS_Pandrel::TAppcanRawpack(summary));
}

void TPhyvalDetailViewdisplay::notifyBscanBustracing(NS_Pandrel::RBscanBustracingAll const&) {}

void TPhyvalDetailViewdisplay::slotFresh()
{
    // Texts only change here, cell by cell: the tree hears of none of them
    // (it would look each row up again) and repaints once.
    // A refresh with nothing new paints nothing.
    QAbstractItemModel* const model = m_tree->model();
    // blockSignals returns the previous state, which is restored afterwards so any blocking a
    // caller set up stays in place.
    bool const blocked = model->blockSignals(true);
    bool changed = false;
    // changed is gathered with |=, so every row still refreshes after one of them reports a
    // change.
    for (TTWTopItem_normal* item : qAsConst(m_items))
        changed |= item->freshDisplay();
    for (TTWTopItem_status* item : m_status) {
        if (item)
            changed |= item->freshDisplay();
    }
    if (m_mask)
        changed |= m_mask->freshDisplay();
    model->blockSignals(blocked);
    if (changed)
        m_tree->viewport()->update();
}

void TPhyvalDetailViewdisplay::clearDisplay()
{
    m_tree->clear();
    m_items.clear();
    // The raw pointers go with the cleared tree. The masked keys stay in the option, so the mask
    // row is rebuilt when any remain, and the groups forget headings the clear removed.
    m_status.fill(nullptr);
    m_mask = nullptr;
    if (!m_option->mask_id.isEmpty())
        m_mask = new TTWTopItem_mask(m_option->mask_id, m_tree);
    m_option->forgetGroupItems();
}

void TPhyvalDetailViewdisplay::filterKey(unsigned long long key)
{
    // The key is kept in the option, so it survives clears and is saved; the mask row is created
    // on the first masked key.
    m_option->mask_id.insert(key);
    if (m_mask)
        m_mask->insertKey(key);
    else
        m_mask = new TTWTopItem_mask(m_option->mask_id, m_tree);
}

void TPhyvalDetailViewdisplay::maskKeys(QList<unsigned long long> const& keys)
{
    for (unsigned long long const key : keys) {
        // take returns null for a key with no row, and deleting null does nothing. Deleting a row
        // removes it from the tree.
        delete m_items.take(key);
        filterKey(key);
    }
}

TTWTopItem_normal* TPhyvalDetailViewdisplay::liveItem(NS_GvxClass::TAction* action) const
{
    // The user object was stored by updateByCurrentItem; only a pointer equal to a row still in
    // m_items is returned.
    void const* const object = action ? action->getUserObject() : nullptr;
    if (!object)
        return nullptr;
    // Compared by address only: the row may have gone since the update.
    for (TTWTopItem_normal* item : m_items) {
        if (static_cast<QTreeWidgetItem const*>(item) == object)
            return item;
    }
    return nullptr;
}

void TPhyvalDetailViewdisplay::OnExpandItems(NS_GvxClass::TAction*)
{
    for (TTWTopItem_normal* item : qAsConst(m_items))
        item->setExpanded(true);
    for (TTWTopItem_status* item : m_status) {
        if (item)
            item->setExpanded(true);
    }
}

void TPhyvalDetailViewdisplay::OnCollapseItems(NS_GvxClass::TAction*)
{
    for (TTWTopItem_normal* item : qAsConst(m_items))
        item->setExpanded(false);
    for (TTWTopItem_status* item : m_status) {
        if (item)
            item->setExpanded(false);
    }
}

void TPhyvalDetailViewdisplay::OnFreezeDisplay(NS_GvxClass::TAction*)
{
    // Stopping the timer freezes the view: texts stay as they are, and retvRecv drops new
    // messages.
    if (m_timer->isActive())
        m_timer->stop();
    else
        m_timer->start();
}

void TPhyvalDetailViewdisplay::OnFreezeDisplay_update(NS_GvxClass::TAction* action)
{
    bool const started = isDeviceStarted();
    action->setEnabled(started);
    // Checked means frozen: the device has started but the timer is stopped.
    action->setChecked(started && !m_timer->isActive());
}

void TPhyvalDetailViewdisplay::OnClear(NS_GvxClass::TAction*)
{
    clearDisplay();
}

void TPhyvalDetailViewdisplay::OnIncSort(NS_GvxClass::TAction*)
{
    m_option->sort(true, m_tree);
}

void TPhyvalDetailViewdisplay::OnDecSort(NS_GvxClass::TAction*)
{
    m_option->sort(false, m_tree);
}

void TPhyvalDetailViewdisplay::OnFreshPeriod(NS_GvxClass::TAction*)
{
    int period = m_option->period;
    // The dialog offers the same range that load clamps to. A cancel leaves both the period and
    // the timer alone.
    if (!NS_GvxClass::TInputDialog::showUserInputDialogForInteger(period, N_PhyvalDetail::RDispOption::PeriodMin,
                                                                  N_PhyvalDetail::RDispOption::PeriodMax,
                                                                  tr("Input period"), tr("Fresh period"), false))
        return;
    m_option->period = period;
    m_timer->setInterval(period);
}

void TPhyvalDetailViewdisplay::OnFreshPeriod_update(NS_GvxClass::TAction* action)
{
    action->setEnabled(true);
}

void TPhyvalDetailViewdisplay::OnGroupByChannel(NS_GvxClass::TAction*)
{
    // Toggles: the channel level is removed when the chain has it and appended otherwise.
    if (m_option->isGroupByChannel())
        m_option->removeGroup(&N_PhyvalDetail::TGroup_channel::create, m_tree);
    else
        m_option->appendGroup(&N_PhyvalDetail::TGroup_channel::create, m_tree);
}

void TPhyvalDetailViewdisplay::OnGroupByChannel_update(NS_GvxClass::TAction* action)
{
    action->setEnabled(true);
    action->setChecked(m_option->isGroupByChannel());
}

void TPhyvalDetailViewdisplay::OnGroupByDrct(NS_GvxClass::TAction*)
{
    // The same toggle for the direction level.
    if (m_option->isGroupByDrct())
        m_option->removeGroup(&N_PhyvalDetail::TGroup_drct::create, m_tree);
    else
        m_option->appendGroup(&N_PhyvalDetail::TGroup_drct::create, m_tree);
}

void TPhyvalDetailViewdisplay::OnGroupByDrct_update(NS_GvxClass::TAction* action)
{
    action->setEnabled(true);
    action->setChecked(m_option->isGroupByDrct());
}

void TPhyvalDetailViewdisplay::updateByCurrentItem(NS_GvxClass::TAction* action)
{
    QTreeWidgetItem* const current = m_tree->currentItem();
    action->setEnabled(current != nullptr);
    // The handler runs later and must find the row again, as liveItem does, because rows can be
    // deleted in between.
    action->setUserObject(current);
}

void TPhyvalDetailViewdisplay::OnFilterId(NS_GvxClass::TAction* action)
{
    if (TTWTopItem_normal* item = liveItem(action))
        maskKeys(item->keysForFilter());
}

void TPhyvalDetailViewdisplay::OnFilterIdAll(NS_GvxClass::TAction*)
{
    // The keys first: masking one row's keys may take other rows with it.
    QList<unsigned long long> keys;
    for (TTWTopItem_normal const* item : qAsConst(m_items))
        keys += item->keysForFilter();
    maskKeys(keys);
}

void TPhyvalDetailViewdisplay::OnUnfilterId(NS_GvxClass::TAction* action)
{
    void const* const object = action ? action->getUserObject() : nullptr;
    // Only a direct child of the mask row counts. When the last masked key goes, the mask row
    // itself is deleted.
    if (!m_mask || !object)
        return;
    for (int i = 0; i < m_mask->childCount(); ++i) {
        if (m_mask->child(i) != object)
            continue;
        auto const* row = dynamic_cast<N_PhyvalDetail::TTWChildItem_mask const*>(m_mask->child(i));
        unsigned long long const key = row->key();
        m_option->mask_id.remove(key);
        m_mask->removeKey(key);
        if (m_option->mask_id.isEmpty()) {
            delete m_mask;
            m_mask = nullptr;
        }
        return;
    }
}

void TPhyvalDetailViewdisplay::OnUnfilterIdAll(NS_GvxClass::TAction*)
{
    m_option->mask_id.clear();
    if (m_mask) {
        // Keys are cleared before the row is deleted, and both the option and the row end up
        // empty.
        m_mask->clearKeys();
        delete m_mask;
        m_mask = nullptr;
    }
}

void TPhyvalDetailViewdisplay::OnUnfilterIdAll_update(NS_GvxClass::TAction*) {}

void TPhyvalDetailViewdisplay::OnAddToFlowview(NS_GvxClass::TAction* action)
{
    TTWTopItem_normal* const item = liveItem(action);
    if (!item)
        return;
    // A single key is sent at once. With several, the user picks from a list of identifiers with
    // 1-based channels, all checked at first, so channel 0 shows as ch = 1.
    QList<unsigned long long> const keys = item->keysForFlowview();
    QList<unsigned long long> chosen = keys;
    if (keys.size() > 1) {
        QStringList entries;
        QList<int> checked;
        for (unsigned long long const key : keys) {
            NS_CANDriver::RCANidAndChannel id;
            NS_CANDriver::retvCANidAndChannelAndType(id, key);
            entries << QStringLiteral("%1 [ch = %2]")
                           .arg(NS_CANDriver::TCANdataID::getIDOfTxtFormatWithIDFormat(id.id, id.extended))
                           .arg(id.channel + 1);
            checked << 1;
        }
        if (!NS_GvxClass::TInputDialog::showUserInputDialogForChecked(entries, checked, true, tr("select monitor id")))
            return;
        chosen.clear();
        for (int const index : qAsConst(checked))
            chosen << keys.value(index);
    }
    for (unsigned long long const key : qAsConst(chosen)) {
        // The message object lives only for the dispatch call.
        NS_UTLib::TMsgObj_uint64 object(key, nullptr);
        NS_GvxClass::gvx_dispatch_message_ext(&object, NS_Brastel::CMD_ADD_TO_FLOWVIEW);
    }
}

void TPhyvalDetailViewdisplay::OnAddToFlowview_update(NS_GvxClass::TAction* action)
{
    updateByCurrentItem(action);
    if (!action->isEnabled())
        return;
    // Enabled only when the current row is one of the view's items and allows adding.
    auto const* row = dynamic_cast<N_PhyvalDetail::TTWitem const*>(m_tree->currentItem());
    action->setEnabled(row && row->isFlowviewAddable());
}

void TPhyvalDetailViewdisplay::OnAddToOscRTVal(NS_GvxClass::TAction* action)
{
    void const* const object = action ? action->getUserObject() : nullptr;
    if (!object)
        return;
    // Compared by address only: the row may have gone since the update.
    N_PhyvalDetail::TTWitem const* row = nullptr;
    // The whole tree is searched, not only m_items, because a row of the item type at any depth
    // can add values.
    for (QTreeWidgetItemIterator it(m_tree); *it && !row; ++it) {
        if (static_cast<void const*>(*it) == object)
            row = dynamic_cast<N_PhyvalDetail::TTWitem const*>(*it);
    }
    if (!row || !row->isOscRTValAddable())
        return;
    // The main window takes each item.
    for (NS_CANDriver::TApvDetail* item : row->createApvDetails(true))
        NS_GvxClass::gvx_dispatch_message_ext(item, NS_Brastel::CMD_ADD_TO_OSCRTVAL);
}

void TPhyvalDetailViewdisplay::OnAddToOscRTVal_update(NS_GvxClass::TAction* action)
{
    updateByCurrentItem(action);
    if (!action->isEnabled())
        return;
    auto const* row = dynamic_cast<N_PhyvalDetail::TTWitem const*>(m_tree->currentItem());
    // The same check as for the flow view, for the oscilloscope's real-time values.
    action->setEnabled(row && row->isOscRTValAddable());
}

} // namespace NS_Brastel
