/*
 * Builds nested grouping levels for a tree of frame rows. Each TGroup has one slot per group key,
 * and each slot may hold a heading item and a next-level group, so a chain of levels yields nested
 * headings. placeItem descends by the frame's key at each level and creates headings when first
 * needed. appendLevel adds a level at the end of the chain and re-files the existing rows. sort
 * reorders rows only at the deepest level, and saveNames writes the names of the levels.
 * TKeepUnfolding records expanded rows and expands them again when it goes out of scope. The none
 * level keeps rows at the top of the tree.
 */
#include "views/phyvalgroup.h"

#include "views/phyvalitems.h"

#include <pandrel/appcanrawpack.h>
#include <quillon/imgconvert.h>
#include <quillon/xmlio.h>

#include <QCoreApplication>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace NS_Brastel {
namespace N_PhyvalDetail {

namespace {

QString tr(char const* text)
{
    return QCoreApplication::translate("TGroup_channel", text);
}

QPixmap pixmapOf(char const* name)
{
    return NS_UTLib::TImgConvert::buildPixmapFrmQRC(QLatin1String(name));
}

unsigned long long sortKeyOf(QTreeWidgetItem const* item)
{
    // Items that are not top rows sort with key 0, so in ascending order they come first.
    auto const* row = dynamic_cast<TTWTopItem const*>(item);
    return row ? row->sortKey() : 0;
}

} // namespace

// --------------------------------------------------------- TKeepUnfolding

TKeepUnfolding::TKeepUnfolding(QTreeWidget* tree)
{
    if (!tree)
        return;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        // Only TTWTopItem rows are recorded; headings are not.
        if ((*it)->isExpanded() && dynamic_cast<TTWTopItem const*>(*it))
            m_unfolded << *it;
    }
}

TKeepUnfolding::~TKeepUnfolding()
{
    // The recorded rows must still exist when the guard ends.
    for (QTreeWidgetItem* row : qAsConst(m_unfolded))
        row->setExpanded(true);
}

// ----------------------------------------------------------------- TGroup

TGroup::TGroup(int count)
    : m_slots(count)
{
}

TGroup::~TGroup()
{
    // Only child groups are deleted here; heading items are deleted by clearLevels.
    for (RSlot const& slot : qAsConst(m_slots))
        delete slot.child;
}

bool TGroup::hasChannelLevel() const
{
    // Only the first slot is checked, because appendLevel gives every slot a child of the same
    // kind. Where the chain ends, the base answer is false.
    TGroup const* next = m_slots.first().child;
    return next && next->hasChannelLevel();
}

bool TGroup::hasDrctLevel() const
{
    TGroup const* next = m_slots.first().child;
    return next && next->hasDrctLevel();
}

bool TGroup::hasIdtypeLevel() const
{
    TGroup const* next = m_slots.first().child;
    return next && next->hasIdtypeLevel();
}

bool TGroup::isNone() const
{
    return false;
}

void TGroup::forgetGroupItems()
{
    for (RSlot& slot : m_slots) {
        // Drops the heading pointers at this level and every lower level without deleting the
        // items.
        slot.heading = nullptr;
        if (slot.child)
            slot.child->forgetGroupItems();
    }
}

QList<QTreeWidgetItem*> TGroup::takeItems(QTreeWidgetItem* heading, QTreeWidget*)
{
    // A null heading yields an empty list.
    return heading ? heading->takeChildren() : QList<QTreeWidgetItem*>();
}

QList<QTreeWidgetItem*> TGroup::takeAllItems(QTreeWidget* tree)
{
    QList<QTreeWidgetItem*> items;
    // With a next level present, the rows sit under the deepest headings, so collecting them is
    // handed down the chain.
    if (m_slots.first().child) {
        for (RSlot const& slot : qAsConst(m_slots))
            items += slot.child->takeAllItems(tree);
        return items;
    }
    for (RSlot const& slot : qAsConst(m_slots)) {
        if (slot.heading)
            items += slot.heading->takeChildren();
    }
    return items;
}

void TGroup::attachItem(NS_Pandrel::TAppcanRawpack const& frame, QTreeWidgetItem* item, QTreeWidget* tree)
{
    int const slot = groupKeyOf(frame);
    // A key of -1, or a slot with no heading yet, puts the item at the top level of the tree.
    TTWitemGroup* const heading = slot >= 0 ? m_slots.at(slot).heading : nullptr;
    if (heading)
        heading->addChild(item);
    else
        tree->addTopLevelItem(item);
}

void TGroup::placeItem(NS_Pandrel::TAppcanRawpack const& frame, QTreeWidgetItem* item, QTreeWidget* tree)
{
    // a is this level's key and b is the next level's. With levels channel then drct, a
    // transmitted frame on channel 1 gives a=1 and b=1. The "data trst" heading is made under the
    // slot-1 heading, and the recursion then attaches the row beneath it.
    int const a = groupKeyOf(frame);
    TGroup* const next = a >= 0 ? m_slots.at(a).child : nullptr;
    int const b = next ? next->groupKeyOf(frame) : -1;
    if (b < 0) {
        attachItem(frame, item, tree);
        return;
    }
    RSlot& slot = next->m_slots[b];
    if (!slot.heading) {
        slot.heading = new TTWitemGroup(nullptr);
        slot.heading->setText(COL_ID, next->getTitle(b));
        attachItem(frame, slot.heading, tree);
        // Expanded after attachItem, so the heading is already in the tree.
        slot.heading->setExpanded(true);
        slot.heading->setData(COL_ID, Qt::DecorationRole, next->getPixmap());
    }
    next->placeItem(frame, item, tree);
}

void TGroup::appendLevel(TGroupFactory factory, QTreeWidget* tree)
{
    // A level is added only at the end of the chain, and each slot gets its own instance from the
    // factory. Without a tree, only the structure changes.
    if (m_slots.first().child) {
        for (RSlot const& slot : qAsConst(m_slots))
            slot.child->appendLevel(factory, tree);
        return;
    }
    for (RSlot& slot : m_slots)
        slot.child = factory();
    if (!tree)
        return;
    TKeepUnfolding const unfolding(tree);
    for (RSlot const& slot : qAsConst(m_slots)) {
        // Rows are re-filed from this level down. Items that are not TTWTopItem rows go back
        // through attachItem with a default frame.
        for (QTreeWidgetItem* item : takeItems(slot.heading, tree)) {
            if (auto* row = dynamic_cast<TTWTopItem*>(item))
                placeItem(row->frame(), item, tree);
            else
                attachItem(NS_Pandrel::TAppcanRawpack(), item, tree);
        }
    }
}

void TGroup::clearLevels()
{
    for (RSlot& slot : m_slots) {
        // Deeper headings are deleted first, because deleting a heading item also deletes its
        // children, including rows.
        if (slot.child) {
            slot.child->clearLevels();
            delete slot.child;
            slot.child = nullptr;
        }
        delete slot.heading;
        slot.heading = nullptr;
    }
}

void TGroup::sort(bool ascending, QTreeWidget* tree)
{
    // Only the slots at the deepest level sort their rows; headings keep their order.
    for (RSlot const& slot : qAsConst(m_slots)) {
        if (slot.child)
            slot.child->sort(ascending, tree);
        else
            sortSlot(ascending, slot.heading, tree);
    }
}

void TGroup::sortSlot(bool ascending, QTreeWidgetItem* heading, QTreeWidget* tree)
{
    TKeepUnfolding const unfolding(tree);
    QList<QTreeWidgetItem*> items = takeItems(heading, tree);
    // stable_sort keeps rows with equal keys in their current order. Descending order swaps the
    // operands instead of negating, so the comparison stays strict.
    std::stable_sort(items.begin(), items.end(), [ascending](QTreeWidgetItem const* a, QTreeWidgetItem const* b) {
        return ascending ? sortKeyOf(a) < sortKeyOf(b) : sortKeyOf(b) < sortKeyOf(a);
    });
    if (heading)
        heading->addChildren(items);
    else
        tree->addTopLevelItems(items);
}

void TGroup::saveNames(int& counter, NS_UTLib::TXmlWriter& writer) const
{
    // The counter numbers entries across the whole chain. A level that reports isNone takes no
    // number, so the next level gets it instead.
    if (!isNone()) {
        writer.entry(counter);
        writer.setAttr(QStringLiteral("name"), getName());
        writer.exit();
        ++counter;
    }
    if (TGroup const* next = m_slots.first().child)
        next->saveNames(counter, writer);
}

TGroupFactory TGroup::factoryOfName(QString const& name)
{
    if (name == QLatin1String("none"))
        return &TGroup_none::create;
    if (name == QLatin1String("channel"))
        return &TGroup_channel::create;
    if (name == QLatin1String("drct"))
        return &TGroup_drct::create;
    if (name == QLatin1String("idtype"))
        return &TGroup_idtype::create;
    // An unknown name yields a null factory.
    return nullptr;
}

// ------------------------------------------------------------ TGroup_none

TGroup_none::TGroup_none()
    : TGroup(1)
{
}

TGroup* TGroup_none::create()
{
    return new TGroup_none;
}

QString TGroup_none::getName() const
{
    return QStringLiteral("none");
}

QList<QTreeWidgetItem*> TGroup_none::takeItems(QTreeWidgetItem*, QTreeWidget* tree)
{
    QList<QTreeWidgetItem*> items;
    if (!tree)
        return items;
    // i advances only when the row stays, because taking a row shifts the later rows down.
    for (int i = 0; i < tree->topLevelItemCount();) {
        auto const* row = dynamic_cast<TTWAbsTop const*>(tree->topLevelItem(i));
        if (row && row->isGroupable())
            items << tree->takeTopLevelItem(i);
        else
            ++i;
    }
    return items;
}

QList<QTreeWidgetItem*> TGroup_none::takeAllItems(QTreeWidget* tree)
{
    // As the root, none hands collection down when a level follows it.
    if (child(0))
        return child(0)->takeAllItems(tree);
    return takeItems(nullptr, tree);
}

int TGroup_none::groupKeyOf(NS_Pandrel::TAppcanRawpack const&) const
{
    // Every frame falls into the single slot 0.
    return 0;
}

QString TGroup_none::getTitle(int) const
{
    return QString();
}

void TGroup_none::attachItem(NS_Pandrel::TAppcanRawpack const&, QTreeWidgetItem* item, QTreeWidget* tree)
{
    tree->addTopLevelItem(item);
}

QPixmap TGroup_none::getPixmap() const
{
    return QPixmap();
}

// --------------------------------------------------------- TGroup_channel

TGroup_channel::TGroup_channel()
    : TGroup(ChannelSlots)
{
}

TGroup* TGroup_channel::create()
{
    return new TGroup_channel;
}

QString TGroup_channel::getName() const
{
    return QStringLiteral("channel");
}

int TGroup_channel::groupKeyOf(NS_Pandrel::TAppcanRawpack const& frame) const
{
    // The comparison is unsigned. A channel at or beyond ChannelSlots gets -1, so its row stays at
    // the parent level.
    return frame.channel < quint32(ChannelSlots) ? int(frame.channel) : -1;
}

QString TGroup_channel::getTitle(int slot) const
{
    // Titles are one-based: slot 0 reads "channel 1".
    return tr("channel %1").arg(slot + 1);
}

QPixmap TGroup_channel::getPixmap() const
{
    return pixmapOf("ch_small");
}

// ------------------------------------------------------------ TGroup_drct

TGroup_drct::TGroup_drct()
    : TGroup(2)
{
}

TGroup* TGroup_drct::create()
{
    return new TGroup_drct;
}

QString TGroup_drct::getName() const
{
    return QStringLiteral("drct");
}

int TGroup_drct::groupKeyOf(NS_Pandrel::TAppcanRawpack const& frame) const
{
    // Any direction other than receive goes to slot 1, titled as transmit.
    return frame.direction != NS_Pandrel::CANMSG_DRCT_RX ? 1 : 0;
}

QString TGroup_drct::getTitle(int slot) const
{
    return tr("drct %1").arg(slot == 1 ? tr("data trst") : tr("data recv"));
}

QPixmap TGroup_drct::getPixmap() const
{
    return pixmapOf("drct_small");
}

// ---------------------------------------------------------- TGroup_idtype

TGroup_idtype::TGroup_idtype()
    : TGroup(2)
{
}

TGroup* TGroup_idtype::create()
{
    return new TGroup_idtype;
}

QString TGroup_idtype::getName() const
{
    return QStringLiteral("idtype");
}

int TGroup_idtype::groupKeyOf(NS_Pandrel::TAppcanRawpack const& frame) const
{
    // Extended frames go to slot 1 and standard frames to slot 0.
    return frame.extended ? 1 : 0;
}

QString TGroup_idtype::getTitle(int slot) const
{
    return tr("id type %1").arg(slot == 1 ? tr("ext id") : tr("std id"));
}

QPixmap TGroup_idtype::getPixmap() const
{
    return pixmapOf("id_small");
}

} // namespace N_PhyvalDetail
} // namespace NS_Brastel
