/*
 * Turns OBD data items into display text, and keeps owning, sortable lists of them that are saved
 * to XML and read back. Each TVIDVal points at one of three shared display singletons.
 * TTextDisplay::inst picks the singleton from the saved disp_type number, and getDispText passes
 * the raw response and the item itself to it. TPIDVal adds a PID to the signal detail it inherits.
 * Both list classes own their item pointers, use the XML layout of saveItems and loadItems, and
 * sort by a packed 64-bit key.
 */
#include <pandrel/obdlstval.h>

#include <quillon/conversions.h>
#include <quillon/xmlio.h>

#include <QCoreApplication>

#include <algorithm>

namespace NS_Pandrel {

using NS_UTLib::TXmlLoader;
using NS_UTLib::TXmlWriter;

namespace N_VIDVal {

namespace {

// One line per data item: the response's first byte counts the items, which
// share the rest of it equally.
template <typename ItemText>
QString itemLines(QByteArray const& response, TVIDVal const* item, ItemText itemText)
{
    if (response.isEmpty() || !item)
        return QString();
    // The count byte is read as signed, so bytes of 0x80 and above count as negative. Like zero,
    // they give an empty text, and zero never reaches the division below.
    int const count = static_cast<signed char>(response.at(0));
    if (count <= 0)
        return QString();
    // Example: a 9-byte response that starts with 2 gives step 4, so the pieces start at offsets 1
    // and 5. Bytes left over after the last whole step are ignored.
    int const step = (response.size() - 1) / count;
    QStringList lines;
    for (int n = 1; n <= count; ++n) {
        // Each piece is at most len_bytes long and is cut short at the response's end.
        QByteArray const piece = response.mid(1 + (n - 1) * step, item->len_bytes);
        // Stops at the first piece shorter than byte_pos + len_bytes. Lines already built are kept
        // and the later items are dropped.
        if (qint64(piece.size()) < qint64(item->byte_pos) + item->len_bytes)
            break;
        // Items are numbered from 1.
        lines.append(QStringLiteral("%1: %2").arg(n).arg(itemText(piece)));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TTextDisplay::~TTextDisplay() = default;

// Maps the saved display number to a singleton: 0 is hex, 1 is ASCII, and any other value is
// decimal.
TTextDisplay const* TTextDisplay::inst(int kind)
{
    switch (kind) {
    case 0: return TTextDisplay_hex_byte_mul::inst();
    case 1: return TTextDisplay_ascii_byte_mul::inst();
    default: return TTextDisplay_dec_mul::inst();
    }
}

QString TTextDisplay_hex_byte_mul::getDesc() const
{
    return QCoreApplication::translate("NS_Pandrel::TTextDisplay", "mul hex-disp");
}

QString TTextDisplay_hex_byte_mul::dispText(QByteArray const& response, TVIDVal const* item) const
{
    return itemLines(response, item,
                     [](QByteArray const& piece) { return NS_UTLib::byteArray2HexText(QStringLiteral(" 0x"), piece); });
}

TTextDisplay_hex_byte_mul const* TTextDisplay_hex_byte_mul::inst()
{
    // Made on the first call and never deleted, so every TVIDVal can keep this pointer for the
    // program's life.
    static TTextDisplay_hex_byte_mul const* const kind = new TTextDisplay_hex_byte_mul;
    return kind;
}

QString TTextDisplay_ascii_byte_mul::getDesc() const
{
    return QCoreApplication::translate("NS_Pandrel::TTextDisplay", "mul ascii-disp");
}

QString TTextDisplay_ascii_byte_mul::dispText(QByteArray const& response, TVIDVal const* item) const
{
    return itemLines(response, item, [](QByteArray const& piece) { return NS_UTLib::byteArray2AsciiText(piece); });
}

TTextDisplay_ascii_byte_mul const* TTextDisplay_ascii_byte_mul::inst()
{
    static TTextDisplay_ascii_byte_mul const* const kind = new TTextDisplay_ascii_byte_mul;
    return kind;
}

QString TTextDisplay_dec_mul::getDesc() const
{
    return QCoreApplication::translate("NS_Pandrel::TTextDisplay", "mul dec-disp");
}

QString TTextDisplay_dec_mul::dispText(QByteArray const& response, TVIDVal const* item) const
{
    // The value must end before the response does, and fit 64 bits.
    if (!item || item->len_bytes > 8 || qint64(item->byte_pos) + item->len_bytes >= qint64(response.size()))
        return QStringLiteral("-");
    // Bytes are read most significant first, skipping the response's first byte. Example: response
    // 01 12 34 with byte_pos 0 and len_bytes 2 gives 0x1234, shown as 4660. The 8-byte limit above
    // keeps every byte inside the 64-bit value.
    unsigned long long value = 0;
    for (int i = 0; i < item->len_bytes; ++i)
        value = value << 8 | static_cast<unsigned char>(response.at(item->byte_pos + 1 + i));
    return QString::number(value);
}

TTextDisplay_dec_mul const* TTextDisplay_dec_mul::inst()
{
    static TTextDisplay_dec_mul const* const kind = new TTextDisplay_dec_mul;
    return kind;
}

} // namespace N_VIDVal

// ---------------------------------------------------------------- TVIDVal

TVIDVal::TVIDVal()
    : display(N_VIDVal::TTextDisplay_dec_mul::inst())
{
}

// A copy points at the same display singleton.
TVIDVal::TVIDVal(TVIDVal const& other) = default;
TVIDVal& TVIDVal::operator=(TVIDVal const& other) = default;
TVIDVal::~TVIDVal() = default;

QString TVIDVal::getDispText(QByteArray const& response) const
{
    // The display receives the item itself, so it reads byte_pos and len_bytes from this object.
    return display->dispText(response, this);
}

void TVIDVal::save(TXmlWriter& writer) const
{
    writer.setAttr(QStringLiteral("name"), name);
    writer.setAttr(QStringLiteral("id"), id);
    writer.setAttr(QStringLiteral("byte_pos"), byte_pos);
    writer.setAttr(QStringLiteral("len_bytes"), len_bytes);
    writer.setAttr(QStringLiteral("unit"), unit);
    writer.setAttr(QStringLiteral("comment"), comment);
    // The display's own type number; load turns it back into a singleton through
    // TTextDisplay::inst.
    writer.setAttr(QStringLiteral("disp_type"), display->getDispType());
}

void TVIDVal::load(TXmlLoader& loader)
{
    // A missing attribute reads as empty text and so as 0. byte_pos is kept at 0 or more, and
    // len_bytes at 1 or more.
    name = loader.getAttr(QStringLiteral("name"), QString());
    id = loader.getAttr(QStringLiteral("id"), QString()).toUInt();
    byte_pos = qMax(0, loader.getAttr(QStringLiteral("byte_pos"), QString()).toInt());
    len_bytes = qMax(1, loader.getAttr(QStringLiteral("len_bytes"), QString()).toInt());
    unit = loader.getAttr(QStringLiteral("unit"), QString());
    comment = loader.getAttr(QStringLiteral("comment"), QString());
    // A missing disp_type reads as 0 and selects the hex display, not the decimal one the
    // constructor sets.
    display = N_VIDVal::TTextDisplay::inst(loader.getAttr(QStringLiteral("disp_type"), QString()).toInt());
}

// ---------------------------------------------------------------- TPIDVal

TPIDVal::TPIDVal(unsigned int pid)
    : NS_UTLib::TDataDetail(NS_UTLib::EBO_MSB)
    , m_pid(pid)
{
}

TPIDVal::TPIDVal(unsigned int pid, NS_UTLib::TDataDetail const& signal)
    : NS_UTLib::TDataDetail(signal)
    , m_pid(pid)
{
}

TPIDVal::TPIDVal(TPIDVal const& other) = default;
TPIDVal& TPIDVal::operator=(TPIDVal const& other) = default;
TPIDVal::~TPIDVal() = default;

void TPIDVal::save(TXmlWriter& writer) const
{
    // The PID is written before the inherited signal attributes, and load reads them in the same
    // order.
    writer.setAttr(QStringLiteral("j1979ID"), m_pid);
    NS_UTLib::TDataDetail::save(writer);
}

void TPIDVal::load(TXmlLoader& loader)
{
    m_pid = loader.getAttr(QStringLiteral("j1979ID"), QString()).toUInt();
    NS_UTLib::TDataDetail::load(loader);
}

// ----------------------------------------------------------------- lists

namespace {

template <typename Item, typename Make>
bool loadItems(QByteArray const& bytes, QList<Item*>& items, Make make)
{
    TXmlLoader loader(bytes);
    // Returns false only for unreadable XML.
    if (!loader.isValid())
        return false;
    // With no data element the load succeeds and adds nothing.
    if (!loader.entry(QStringLiteral("data"), TXmlLoader::HINT_SILENT))
        return true;
    // Walks the count attribute and the d_ children that saveItems writes. Each new item is
    // appended to what the list already holds, and the list owns it.
    loader.forEachListItem(QStringLiteral("count"), QStringLiteral("d_"), [&](int) {
        Item* const item = make();
        item->load(loader);
        items.append(item);
    });
    loader.exit();
    return true;
}

template <typename Item>
QByteArray saveItems(QString const& root, QList<Item*> const& items)
{
    TXmlWriter writer(root);
    writer.entry(QStringLiteral("data"));
    // Layout: the root, then data with a count attribute and one child per item, d_0, d_1 and so
    // on, in list order.
    writer.setAttr(QStringLiteral("count"), items.size());
    for (int i = 0; i < items.size(); ++i) {
        writer.entry(QStringLiteral("d_%1").arg(i));
        items.at(i)->save(writer);
        writer.exit();
    }
    writer.exit();
    QByteArray bytes;
    writer.save(bytes);
    return bytes;
}

// Ascending by key; items of equal keys end in the reverse of their order.
template <typename Item, typename Key>
void sortReversingTies(QList<Item*>& items, Key key)
{
    // Reversing first makes the stable sort leave tied items in reverse order: A then B with equal
    // keys end as B then A.
    std::reverse(items.begin(), items.end());
    std::stable_sort(items.begin(), items.end(), [&key](Item const* a, Item const* b) { return key(a) < key(b); });
}

} // namespace

TOBDVIDLstval::TOBDVIDLstval() = default;

TOBDVIDLstval::~TOBDVIDLstval()
{
    clear();
}

QByteArray TOBDVIDLstval::save() const
{
    return saveItems(QStringLiteral("OBDVIDLstval"), m_items);
}

bool TOBDVIDLstval::load(QByteArray const& bytes)
{
    return loadItems(bytes, m_items, [] { return new TVIDVal; });
}

void TOBDVIDLstval::clear()
{
    // Deletes every item the list owns; the destructor also runs this. Items passed to append or
    // insert therefore belong to the list from then on.
    qDeleteAll(m_items);
    m_items.clear();
}

void TOBDVIDLstval::append(TVIDVal* item)
{
    m_items.append(item);
}

void TOBDVIDLstval::insert(int index, TVIDVal* item)
{
    m_items.insert(index, item);
}

void TOBDVIDLstval::sort()
{
    sortReversingTies(m_items, [](TVIDVal const* item) {
        // The key puts the id in the upper 32 bits and byte_pos from bit 8 up. Example: id 1 at
        // byte_pos 2 gives 0x100000200.
        return (quint64(item->id) << 32) + (quint64(quint32(item->byte_pos)) << 8);
    });
}

TOBDPIDLstval::TOBDPIDLstval() = default;

TOBDPIDLstval::~TOBDPIDLstval()
{
    clear();
}

QByteArray TOBDPIDLstval::save() const
{
    return saveItems(QStringLiteral("OBDPIDLstval"), m_items);
}

bool TOBDPIDLstval::load(QByteArray const& bytes)
{
    // Each item starts with PID 0 and is then filled from the XML.
    return loadItems(bytes, m_items, [] { return new TPIDVal(0); });
}

void TOBDPIDLstval::clear()
{
    qDeleteAll(m_items);
    m_items.clear();
}

void TOBDPIDLstval::append(TPIDVal* item)
{
    m_items.append(item);
}

void TOBDPIDLstval::insert(int index, TPIDVal* item)
{
    m_items.insert(index, item);
}

void TOBDPIDLstval::sort()
{
    sortReversingTies(m_items, [](TPIDVal const* item) {
        // Also adds the bit position in the low bits. Example: PID 0x0C, byte 1, bit 3 gives
        // 0xC00000103.
        return (quint64(item->getPid()) << 32) + (quint64(quint32(item->getBytePos())) << 8) +
               quint64(quint32(item->getBitPos()));
    });
}

} // namespace NS_Pandrel
