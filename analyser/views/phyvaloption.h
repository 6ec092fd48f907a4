#pragma once

// The physical-value view's options: refresh period, grouping chain, masked
// message keys, column layout, byte format and whether the view clears
// itself when reception starts. The work context owns the record, so it
// outlives the view; the project file keeps it in its section
// "phyvaldetail" as the element "disp_option", and it can be exported to and
// imported from a file of its own (root "datadetail").
//
// Loading is forgiving: a missing element leaves every field as it was,
// missing attributes take their defaults, the period is held to what the
// period dialog offers (10 to 10000 ms), column widths to 20 to 1000 and
// visual positions to the 16 columns; grouping names other than the four
// kinds are skipped, a kind already in the chain is not added again, and
// the loader walks only the list entries the file holds, whatever a count
// says. A masked key that names no CAN message (an identifier beyond its
// format, a channel beyond the adapters' four, bits outside the key's
// fields) is left out, with one warning per load.

#include <QList>
#include <QSet>
#include <QString>
#include <QVector>

class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

namespace NS_Pandrel {
class TAppcanRawpack;
}
namespace NS_UTLib {
class TXmlLoader;
class TXmlWriter;
} // namespace NS_UTLib

namespace NS_Brastel {
namespace N_PhyvalDetail {

class TGroup;
typedef TGroup* (*TGroupFactory)();

struct RHeadColumn
{
    bool visible = true;
    int vsl_index = 0; // the column's visual position
    int width = 100;   // pixels
};

struct RDispOption
{
    static constexpr int ColumnCount = 16;
    // What the period dialog offers, in ms.
    static constexpr int PeriodMin = 10;
    static constexpr int PeriodMax = 10000;
    static constexpr int WidthMin = 20;
    static constexpr int WidthMax = 1000;
    // The root element of an exported options file.
    static QString fileRoot() { return QStringLiteral("datadetail"); }

    RDispOption();
    ~RDispOption();
    RDispOption(RDispOption const&) = delete;
    RDispOption& operator=(RDispOption const&) = delete;

    void save(NS_UTLib::TXmlWriter& writer) const;
    void load(NS_UTLib::TXmlLoader& loader);
    // False with the reason when the file cannot be written or read; an
    // import then changes nothing, and refuses a file that is larger than
    // any export could be or is no XML.
    bool exportTo(QString const& path, QString* reason = nullptr) const;
    bool importFrom(QString const& path, QString* reason = nullptr);

    // The grouping chain (see phyvalgroup.h).
    void placeItem(NS_Pandrel::TAppcanRawpack const& frame, QTreeWidgetItem* item, QTreeWidget* tree);
    void sort(bool ascending, QTreeWidget* tree);
    // Adds a kind as the innermost level (nothing when the chain has it)
    // and places the rows again.
    void appendGroup(TGroupFactory factory, QTreeWidget* tree);
    // Takes a kind out of the chain and places every row again under the
    // headings of the kinds that stay.
    void removeGroup(TGroupFactory factory, QTreeWidget* tree);
    void forgetGroupItems();
    bool isGroupByChannel() const;
    bool isGroupByDrct() const;

    // The column layout the tree shows now.
    void fillHeadview(QTreeView const* tree);

    int period = 500;
    TGroup* group;                       // root of the grouping chain, owned
    QList<TGroupFactory> groupFactories; // the kinds of the chain, outer first
    QSet<unsigned long long> mask_id;    // masked message keys
    QVector<RHeadColumn> headview;       // one per column, in column order
    int raw_format = 0;                  // byte columns: 0 hexadecimal, else decimal
    bool clear_onactv = true;            // clear the view when reception starts
};

} // namespace N_PhyvalDetail
} // namespace NS_Brastel
