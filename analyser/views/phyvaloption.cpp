/*
 * Implements the physical-value view's options record: its default column layout, writing and
 * reading its XML element, export and import to a file of its own, and the grouping chain, whose
 * work it forwards to the owned root group. save and load use the same element names in the same
 * order: disp_option holds period, then group, mask_id and headview, then raw_format and
 * clear_onactv. load, appendGroup and removeGroup change the chain, and each keeps groupFactories
 * listing the kinds appended, outer first, in step with the group's levels. fillHeadview reads the
 * tree's header back into headview, so the next save stores the layout the user arranged.
 */
#include "views/phyvaloption.h"

#include "views/optionfile.h"
#include "views/phyvalgroup.h"
#include "views/phyvalitems.h"

#include <bexwall/canidkey.h>
#include <quillon/xmlio.h>

#include <QDebug>
#include <QHeaderView>
#include <QTreeView>

#include <algorithm>

namespace NS_Brastel {
namespace N_PhyvalDetail {

namespace {

// Pixel widths in column order, one per column. The constructor copies them in, and load keeps the
// width already held when a column gives none.
constexpr int DefaultWidths[RDispOption::ColumnCount] = {220, 100, 40, 45, 30, 35, 35,  35,
                                                         35,  35,  35, 35, 35, 80, 100, 80};

} // namespace

// The chain starts with only the root made by TGroup_none::create, and there is one header entry
// per column.
RDispOption::RDispOption()
    : group(TGroup_none::create())
    , headview(ColumnCount)
{
    // Each column starts at its own visual position, so the default layout is column order: column
    // 3, for example, sits at position 3 with width 45.
    for (int i = 0; i < ColumnCount; ++i) {
        headview[i].vsl_index = i;
        headview[i].width = DefaultWidths[i];
    }
}

RDispOption::~RDispOption()
{
    // The record owns the root group; copying is deleted in the header, so no second record can
    // delete it too.
    delete group;
}

void RDispOption::save(NS_UTLib::TXmlWriter& writer) const
{
    // Every entry is closed by a matching exit, which keeps the nesting that load walks.
    writer.entry(QStringLiteral("disp_option"));
    writer.setAttr(QStringLiteral("period"), period);

    writer.entry(QStringLiteral("group"));
    int written = 0;
    // saveNames counts into written the names it writes, so the count attribute is set after the
    // names and matches them.
    group->saveNames(written, writer);
    writer.setAttr(QStringLiteral("count"), written);
    writer.exit();

    writer.entry(QStringLiteral("mask_id"));
    // Each key becomes an entry numbered from 0, with the key as its id. QSet iteration order is
    // unspecified, so the order of the entries can differ from one save to the next.
    writer.setAttr(QStringLiteral("count"), int(mask_id.size()));
    int index = 0;
    for (unsigned long long const key : mask_id) {
        writer.entry(index++);
        writer.setAttr(QStringLiteral("id"), key);
        writer.exit();
    }
    writer.exit();

    writer.entry(QStringLiteral("headview"));
    for (int i = 0; i < ColumnCount; ++i) {
        // Entries are stored by column index, not by visual position, so load puts each one back
        // into headview[i].
        writer.entry(i);
        writer.setAttr(QStringLiteral("visible"), headview[i].visible);
        writer.setAttr(QStringLiteral("vsl_index"), headview[i].vsl_index);
        writer.setAttr(QStringLiteral("width"), headview[i].width);
        writer.exit();
    }
    writer.exit();

    // These two attributes belong to disp_option, because every nested entry has been closed by
    // this point.
    writer.setAttr(QStringLiteral("raw_format"), raw_format);
    writer.setAttr(QStringLiteral("clear_onactv"), clear_onactv);
    writer.exit();
}

void RDispOption::load(NS_UTLib::TXmlLoader& loader)
{
    using NS_UTLib::TXmlLoader;
    // With no disp_option element, the record keeps all its current values and no exit is made.
    // For the period below, a stored 5 becomes 10, 20000 becomes 10000, and a missing period gives
    // 500.
    if (!loader.entry(QStringLiteral("disp_option"), TXmlLoader::HINT_SILENT))
        return;
    // A period of 0 would spin the refresh timer; the dialog's range holds.
    period = std::clamp(loader.getAttr(QStringLiteral("period"), QStringLiteral("500")).toInt(), PeriodMin, PeriodMax);

    if (loader.entry(QStringLiteral("group"), TXmlLoader::HINT_SILENT)) {
        // An unknown name gives a null factory and is skipped.
        loader.forEachListItem(QStringLiteral("count"), QStringLiteral("xsi_"), [&](int) {
            TGroupFactory const factory = TGroup::factoryOfName(loader.getAttr(QStringLiteral("name"), QString()));
            // A kind twice would split the tree twice by the same property.
            if (factory && !groupFactories.contains(factory)) {
                // Called with a null tree, whereas appendGroup passes the view's tree, so only the
                // chain changes here.
                group->appendLevel(factory, nullptr);
                groupFactories << factory;
            }
        });
        loader.exit();
    }

    if (loader.entry(QStringLiteral("mask_id"), TXmlLoader::HINT_SILENT)) {
        int leftOut = 0;
        loader.forEachListItem(QStringLiteral("count"), QStringLiteral("xsi_"), [&](int) {
            // A missing or unparsable id gives 0, which then goes through the same check as any
            // other key.
            unsigned long long const key = loader.getAttr(QStringLiteral("id"), QStringLiteral("0")).toULongLong();
            // Masking such a key would hide nothing, and cut down to its
            // fields it would hide another message.
            if (NS_CANDriver::isCANMessageKey(key))
                mask_id.insert(key);
            else
                ++leftOut;
        });
        // One warning for the whole list, carrying the number of keys left out.
        if (leftOut > 0)
            qWarning().noquote() << QStringLiteral("Physical-value options: %1 masked key(s) left out, naming no CAN "
                                                   "message (identifier beyond its format or channel beyond CAN%2)")
                                        .arg(leftOut)
                                        .arg(NS_CANDriver::CANKEY_CHANNEL_COUNT);
        loader.exit();
    }

    if (loader.entry(QStringLiteral("headview"), TXmlLoader::HINT_SILENT)) {
        for (int i = 0; i < ColumnCount; ++i) {
            // A column with no entry keeps its current visual position, visibility and width.
            if (!loader.entry(i, TXmlLoader::HINT_SILENT))
                continue;
            RHeadColumn& column = headview[i];
            // Positions are held to 0..15: a stored -3 becomes 0, and 40 becomes 15.
            column.vsl_index = std::clamp(loader.getAttr(QStringLiteral("vsl_index"), QStringLiteral("0")).toInt(), 0,
                                          ColumnCount - 1);
            column.visible = loader.getAttr(QStringLiteral("visible"), QStringLiteral("1")).toInt() != 0;
            // The width held so far is the fallback, so a missing width keeps the default; 5
            // becomes 20, and 5000 becomes 1000.
            column.width = std::clamp(loader.getAttr(QStringLiteral("width"), QString::number(column.width)).toInt(),
                                      WidthMin, WidthMax);
            loader.exit();
        }
        loader.exit();
    }

    // Read from disp_option itself, after headview has been exited.
    raw_format = loader.getAttr(QStringLiteral("raw_format"), QStringLiteral("0")).toInt();
    // Any value above 0 turns clearing on, and a missing attribute gives 1. Zero, a negative
    // number or text that does not parse turns it off.
    clear_onactv = loader.getAttr(QStringLiteral("clear_onactv"), QStringLiteral("1")).toInt() > 0;
    loader.exit();
}

bool RDispOption::exportTo(QString const& path, QString* reason) const
{
    // fileRoot names the root element that the exported file carries.
    return exportOptionFile(*this, fileRoot(), path, reason);
}

bool RDispOption::importFrom(QString const& path, QString* reason)
{
    return importOptionFile(*this, path, reason);
}

void RDispOption::placeItem(NS_Pandrel::TAppcanRawpack const& frame, QTreeWidgetItem* item, QTreeWidget* tree)
{
    group->placeItem(frame, item, tree);
}

void RDispOption::sort(bool ascending, QTreeWidget* tree)
{
    group->sort(ascending, tree);
}

void RDispOption::appendGroup(TGroupFactory factory, QTreeWidget* tree)
{
    if (groupFactories.contains(factory))
        return;
    group->appendLevel(factory, tree);
    groupFactories << factory;
}

void RDispOption::removeGroup(TGroupFactory factory, QTreeWidget* tree)
{
    // Held until the method returns, across the whole rebuild below.
    TKeepUnfolding const unfolding(tree);
    // The rows are taken out of the tree before the levels are cleared, and they are placed again
    // once the chain is rebuilt.
    QList<QTreeWidgetItem*> const items = group->takeAllItems(tree);
    group->clearLevels();
    // The chain is rebuilt from scratch from the remaining kinds, in their old order: removing
    // channel from channel, direction leaves direction alone.
    QList<TGroupFactory> kept = groupFactories;
    kept.removeAll(factory);
    groupFactories.clear();
    for (TGroupFactory const other : qAsConst(kept)) {
        group->appendLevel(other, nullptr);
        groupFactories << other;
    }
    // Top rows are placed again by their frame under the new headings; any other item goes back in
    // at the top level.
    for (QTreeWidgetItem* item : items) {
        if (auto* row = dynamic_cast<TTWTopItem*>(item))
            group->placeItem(row->frame(), item, tree);
        else
            tree->addTopLevelItem(item);
    }
}

void RDispOption::forgetGroupItems()
{
    group->forgetGroupItems();
}

bool RDispOption::isGroupByChannel() const
{
    return group->hasChannelLevel();
}

bool RDispOption::isGroupByDrct() const
{
    return group->hasDrctLevel();
}

void RDispOption::fillHeadview(QTreeView const* tree)
{
    QHeaderView const* header = tree->header();
    for (int i = 0; i < ColumnCount; ++i) {
        // visualIndex maps the logical column to where it shows now; the view's applyHeadview
        // moves it back there on the next open.
        headview[i].vsl_index = header->visualIndex(i);
        headview[i].visible = !header->isSectionHidden(i);
        // A hidden column keeps the width it had.
        if (headview[i].visible)
            headview[i].width = tree->columnWidth(i);
    }
}

} // namespace N_PhyvalDetail
} // namespace NS_Brastel
