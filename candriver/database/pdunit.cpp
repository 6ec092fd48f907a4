/*
 * Validates PGNs, reads a PGN from the first bytes of a multi-packet frame, and holds parameter
 * groups. A TPDUnit owns its items, kept in order in m_items and indexed by definition in m_table
 * so that removal and definition swaps find every item of a definition; adopt adds to both so they
 * stay in step. Copying a plain TPDUnit copies its base, PGN and name but no items.
 * TPDUnit_independ fills itself with TPUitem_independ copies that own their definitions and calls
 * syncMultiplexerRelationship once the items are in place.
 */
#include <bexwall/pdunit.h>

#include <QCoreApplication>

namespace NS_CANDriver {
namespace N_j1939 {

// Returns an empty string for a valid PGN, else a translated message. Anything above 0x3FFFF fails
// first, e.g. 0x40000; a PGN that isPDU2 rejects must have a low byte of 0.
QString TPDUnit::isPGNValid(unsigned int pgn)
{
    if (pgn > 0x3FFFFu)
        return QCoreApplication::translate("NS_CANDriver::N_j1939::TPDUnit", "pgn is greater than the max value!");
    if (!isPDU2(pgn) && (pgn & 0xFFu) != 0)
        return QCoreApplication::translate("NS_CANDriver::N_j1939::TPDUnit",
                                           "pgn for PUD1 format is invalid,the PS must be 0!");
    return QString();
}

bool TPDUnit::numOfMulPDUnit(unsigned char const* data, int size, unsigned int& pgn)
{
    // Only 8-byte frames starting with 0x10 or 0x20 qualify; pgn is left untouched otherwise.
    if (size != 8 || (data[0] != 0x10 && data[0] != 0x20))
        return false;
    // Bytes 5..7 form the PGN low byte first: 0xCA, 0xFE, 0x00 give 0xFECA.
    pgn = data[5] | (unsigned int)data[6] << 8 | (unsigned int)data[7] << 16;
    return true;
}

bool TPDUnit::numOfMulPDUnit(QVector<unsigned char> const& data, unsigned int& pgn)
{
    return numOfMulPDUnit(data.constData(), data.size(), pgn);
}

} // namespace N_j1939
} // namespace NS_CANDriver

#include <bexwall/candataid.h>

#include <quillon/xmlio.h>

#include <QMultiMap>

namespace NS_CANDriver {
namespace N_j1939 {

// ---------------------------------------------------------------- parameter group

TPDUnit::TPDUnit(unsigned int pgn, QString const& name)
    : m_pgn(pgn)
    , m_name(name)
{
}

// Items are not copied: the copy starts empty, and sharing the pointers would make both
// destructors delete them.
TPDUnit::TPDUnit(TPDUnit const& other)
    : NS_UTLib::IDetailGroup_multiplexer(other)
    , m_pgn(other.m_pgn)
    , m_name(other.m_name)
{
}

TPDUnit& TPDUnit::operator=(TPDUnit const& other)
{
    // Leaves this unit's items as they are.
    NS_UTLib::IDetailGroup_multiplexer::operator=(other);
    m_pgn = other.m_pgn;
    m_name = other.m_name;
    return *this;
}

TPDUnit::~TPDUnit()
{
    // The unit owns its items.
    qDeleteAll(m_items);
}

namespace {

// Element names for save and load; TPDUnit_independ wraps the pgn element in its own tag.
QString const kPgnTag = QStringLiteral("pgn");
QString const kIndependTag = QStringLiteral("t_pdunit_independ");

} // namespace

void TPDUnit::save(NS_UTLib::TXmlWriter& writer) const
{
    writer.entry(kPgnTag);
    NS_UTLib::IDetailGroup_multiplexer::save(writer);
    writer.setAttr(QStringLiteral("num"), m_pgn);
    writer.setAttr(QStringLiteral("name"), m_name);
    writer.exit();
}

void TPDUnit::load(NS_UTLib::TXmlLoader& loader)
{
    if (!loader.entry(kPgnTag, NS_UTLib::TXmlLoader::HINT_SILENT))
        return;
    // Existing items are deleted before reading, so load replaces rather than adds.
    clear();
    NS_UTLib::IDetailGroup_multiplexer::load(loader);
    m_pgn = loader.getAttr(QStringLiteral("num"), QString()).toUInt();
    m_name = loader.getAttr(QStringLiteral("name"), QString());
    loader.exit();
}

int TPDUnit::count() const
{
    return m_items.size();
}

void TPDUnit::clear()
{
    NS_UTLib::IDetailGroup_multiplexer::clear();
    qDeleteAll(m_items);
    m_items.clear();
    m_table.clear();
}

TPUitem* TPDUnit::at(int index) const
{
    return m_items.at(index);
}

TPUitem* TPDUnit::value(int index) const
{
    // Bounds-checked and null out of range, while at requires a valid index.
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

TPDUnit* TPDUnit::clone() const
{
    // A plain unit's clone has no items, as its copy constructor copies none.
    return new TPDUnit(*this);
}

QString TPDUnit::getName() const
{
    return m_name;
}

unsigned int TPDUnit::getID() const
{
    return m_pgn;
}

void TPDUnit::setName(QString const& name)
{
    m_name = name;
}

void TPDUnit::setID(unsigned int pgn)
{
    m_pgn = pgn;
}

QString TPDUnit::getTextOfFormatted() const
{
    // E.g. PGN 65226 gives "65226 [ 0xFECA ]".
    return QStringLiteral("%1 [ 0x%2 ]").arg(m_pgn).arg(QString::number(m_pgn, 16).toUpper());
}

void TPDUnit::adopt(TPUitem* item, int index)
{
    // Takes ownership. Any index outside 0..size, such as -1, appends.
    m_table.insert(item->getDefinition(), item);
    if (index < 0 || index > m_items.size())
        m_items.append(item);
    else
        m_items.insert(index, item);
}

TPUitem* TPDUnit::insert(TDataDetail const* definition, int index)
{
    // The new item shares definition, which the unit does not own.
    auto* item = new TPUitem(definition);
    adopt(item, index);
    return item;
}

void TPDUnit::removeAt(int index)
{
    // index must be valid. The item leaves the multiplexer base and the table before it is
    // deleted.
    TPUitem* const item = m_items.takeAt(index);
    NS_UTLib::IDetailGroup_multiplexer::remove(item);
    m_table.remove(item->getDefinition(), item);
    delete item;
}

void TPDUnit::remove(int index)
{
    removeAt(index);
}

void TPDUnit::remove(TDataDetail const* definition)
{
    // Walks backwards so removing an item does not shift the indices still to visit.
    for (int i = m_items.size() - 1; i >= 0; --i)
        if (m_items.at(i)->getDefinition() == definition)
            removeAt(i);
}

void TPDUnit::replaceDefinition(TDataDetail const* from, TDataDetail const* to)
{
    // Moves every item registered under from onto to and re-keys the table to match.
    QList<TPUitem*> const moved = m_table.values(from);
    m_table.remove(from);
    for (TPUitem* item : moved) {
        item->setDefinition(to);
        m_table.insert(to, item);
    }
}

void TPDUnit::sort()
{
    QMultiMap<unsigned int, TPUitem*> ordered;
    for (TPUitem* item : qAsConst(m_items))
        ordered.insert(static_cast<unsigned int>(item->getBytePos() * 10000 + item->getBitPos()), item);
    m_items = ordered.values();
}

// ---------------------------------------------------------------- stand-alone group

TPDUnit_independ::TPDUnit_independ()
    : TPDUnit(0, QString())
{
}

TPDUnit_independ::TPDUnit_independ(TPDUnit const* unit)
    : TPDUnit(*unit)
{
    // The base copy brings no items; each item is deep-copied with its own definition.
    setByteCount(unit->getByteCount());
    for (TPUitem const* item : unit->items())
        adopt(new TPUitem_independ(*item), -1);
    syncMultiplexerRelationship();
}

TPDUnit_independ::TPDUnit_independ(TCANdataID const* message)
    : TPDUnit(getPGNByCANid(message->getID()), message->getName())
{
    setByteCount(message->getByteCount());
    for (TCANdataDetail const* signal : message->signalList())
        adopt(new TPUitem_independ(*signal), -1);
    syncMultiplexerRelationship();
}

TPDUnit_independ::TPDUnit_independ(TPDUnit_independ const& other)
    : TPDUnit(other)
{
    // The base copy brings no items, so they are deep-copied here.
    copyItemsFrom(other);
}

TPDUnit_independ& TPDUnit_independ::operator=(TPDUnit_independ const& other)
{
    if (this == &other)
        return *this;
    // The base assignment keeps existing items, so they are deleted first.
    clear();
    TPDUnit::operator=(other);
    copyItemsFrom(other);
    return *this;
}

TPDUnit_independ::~TPDUnit_independ() = default;

void TPDUnit_independ::copyItemsFrom(TPDUnit const& other)
{
    for (TPUitem const* item : other.items())
        adopt(new TPUitem_independ(*item), -1);
    syncMultiplexerRelationship();
}

void TPDUnit_independ::save(NS_UTLib::TXmlWriter& writer) const
{
    writer.entry(kIndependTag);
    TPDUnit::save(writer);
    // Items are written as d_0, d_1 and so on after a count: three items give count 3 and
    // d_0..d_2.
    writer.setAttr(QStringLiteral("count"), int(m_items.size()));
    for (int i = 0; i < m_items.size(); ++i) {
        writer.entry(QStringLiteral("d_%1").arg(i));
        m_items.at(i)->save(writer);
        writer.exit();
    }
    writer.exit();
}

void TPDUnit_independ::load(NS_UTLib::TXmlLoader& loader)
{
    load(loader, nullptr);
}

TPDUnit_independ* TPDUnit_independ::clone() const
{
    return new TPDUnit_independ(*this);
}

// Only the items the element holds are read, whatever its count says.
void TPDUnit_independ::load(NS_UTLib::TXmlLoader& loader, Tj1939db* db)
{
    if (loader.entry(kIndependTag, NS_UTLib::TXmlLoader::HINT_SILENT)) {
        clear();
        TPDUnit::load(loader);
        loader.forEachListItem(QStringLiteral("count"), QStringLiteral("d_"), [&](int) {
            // Each item starts with a fresh spn-0 definition that its own load fills.
            auto* item = new TPUitem_independ;
            item->load(loader, db);
            adopt(item, -1);
        });
        loader.exit();
    }
    // Runs even when the tag is absent.
    syncMultiplexerRelationship();
}

void TPDUnit_independ::insert(TPUitem_independ* item)
{
    // The unit takes ownership.
    adopt(item, -1);
}

} // namespace N_j1939
} // namespace NS_CANDriver
