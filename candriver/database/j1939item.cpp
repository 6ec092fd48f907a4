/*
 * Holds J1939 signal definitions (TDataDetail), the items (TPUitem) that place a definition at a
 * byte and bit position, stand-alone items that own their definition, and a DTC item that decodes
 * a number from a payload. A TPUitem forwards its name, scaling, length, type and display calls to
 * the definition behind m_def. Items that point at one definition therefore see each other's
 * edits; only the positions and the multiplexer base belong to the item. TPUitem never deletes
 * m_def, while TPUitem_independ allocates a private definition and deletes it. In XML the item
 * element and then the spn element sit inside the stand-alone tag, and load reads them in that
 * order.
 */
#include <bexwall/j1939item.h>

#include <bexwall/candataid.h>

#include <quillon/textdisplay.h>
#include <quillon/xmlio.h>

#include <algorithm>

namespace NS_CANDriver {
namespace N_j1939 {

// ---------------------------------------------------------------- definition

TDataDetail::TDataDetail(unsigned int spn)
    : m_spn(spn)
{
}

// Deep copy: the display is cloned because the destructor deletes m_display, so sharing the
// pointer would free it twice.
TDataDetail::TDataDetail(TDataDetail const& other)
    : m_spn(other.m_spn)
    , m_name(other.m_name)
    , m_unit(other.m_unit)
    , m_comment(other.m_comment)
    , m_factor(other.m_factor)
    , m_offset(other.m_offset)
    , m_min(other.m_min)
    , m_max(other.m_max)
    , m_len(other.m_len)
    , m_type(other.m_type)
    , m_byteOrder(other.m_byteOrder)
    , m_display(other.m_display ? other.m_display->clone() : nullptr)
{
}

// Takes every field from a CAN signal; the signal's display is cloned so the definition owns its
// own and the signal keeps its one.
TDataDetail::TDataDetail(unsigned int spn, TCANdataDetail const& signal)
    : m_spn(spn)
    , m_name(signal.getName())
    , m_unit(signal.getUnit())
    , m_comment(signal.getComment())
    , m_factor(signal.getLsb())
    , m_offset(signal.getOffset())
    , m_min(signal.getMinActivity())
    , m_max(signal.getMaxActivity())
    , m_len(signal.getLen())
    , m_type(signal.getBsNumType())
    , m_byteOrder(signal.getByteOrder())
    , m_display(signal.getTextDisplay() ? signal.getTextDisplay()->clone() : nullptr)
{
}

TDataDetail::~TDataDetail()
{
    // m_display is owned here: the copying constructors clone it and setTextDisplay takes
    // ownership of what it is given.
    delete m_display;
}

namespace {

// The kind number of the PGN display, which keeps no state of its own.
constexpr int kPgnDisplayType = 1001;

// Element names shared by save and load; a renamed tag makes older files load nothing, since load
// returns silently when the entry is not found.
QString const kSpnTag = QStringLiteral("spn");
QString const kItemTag = QStringLiteral("t_pu_item");
QString const kIndependTag = QStringLiteral("t_pu_item_independ");

} // namespace

// Writes the fields as attributes of one spn element. The display goes into a nested text_display
// element with its type number, which load needs to pick the display class before the display
// reads its own attributes.
void TDataDetail::save(NS_UTLib::TXmlWriter& writer) const
{
    writer.entry(kSpnTag);
    writer.setAttr(QStringLiteral("num"), m_spn);
    writer.setAttr(QStringLiteral("name"), m_name);
    writer.setAttr(QStringLiteral("unit"), m_unit);
    writer.setAttr(QStringLiteral("comment"), m_comment);
    writer.setAttr(QStringLiteral("lsb"), m_factor);
    writer.setAttr(QStringLiteral("offset"), m_offset);
    writer.setAttr(QStringLiteral("len"), m_len);
    writer.setAttr(QStringLiteral("bsn"), int(m_type));
    writer.setAttr(QStringLiteral("byte_order"), int(m_byteOrder));
    writer.setAttr(QStringLiteral("min_actv"), m_min);
    writer.setAttr(QStringLiteral("max_actv"), m_max);
    if (m_display) {
        writer.entry(QStringLiteral("text_display"));
        writer.setAttr(QStringLiteral("type"), m_display->getDispType());
        m_display->save(writer);
        writer.exit();
    }
    writer.exit();
}

// Missing numbers read as 0, as does text that is no number. A missing factor
// keeps the current one (1 for a fresh definition): a factor of 0 would turn
// every value into the offset. Missing activity bounds keep theirs.
void TDataDetail::load(NS_UTLib::TXmlLoader& loader, Tj1939db const* /*db: the PGN display reads as decimal*/)
{
    // No spn element leaves the definition unchanged; the early return skips exit because no entry
    // was opened.
    if (!loader.entry(kSpnTag, NS_UTLib::TXmlLoader::HINT_SILENT))
        return;
    // The empty default makes an absent attribute parse as 0.
    auto number = [&loader](QString const& name) { return loader.getAttr(name, QString()).toDouble(); };
    m_spn = loader.getAttr(QStringLiteral("num"), QString()).toUInt();
    m_name = loader.getAttr(QStringLiteral("name"), QString());
    m_unit = loader.getAttr(QStringLiteral("unit"), QString());
    m_comment = loader.getAttr(QStringLiteral("comment"), QString());
    if (loader.hasAttr(QStringLiteral("lsb")))
        m_factor = number(QStringLiteral("lsb"));
    m_offset = number(QStringLiteral("offset"));
    if (loader.hasAttr(QStringLiteral("min_actv")))
        m_min = number(QStringLiteral("min_actv"));
    if (loader.hasAttr(QStringLiteral("max_actv")))
        m_max = number(QStringLiteral("max_actv"));
    // The number type defaults to 1 and is bounded to 0..3: "7" reads as 3, "-2" as 0.
    m_type =
        static_cast<::EBsNumType>(qBound(0, loader.getAttr(QStringLiteral("bsn"), QStringLiteral("1")).toInt(), 3));
    // The byte order is cast from the stored integer, defaulting to 0.
    m_byteOrder =
        static_cast<NS_UTLib::EByteOrder>(loader.getAttr(QStringLiteral("byte_order"), QStringLiteral("0")).toInt());
    // As stored: the length rule is the editor's.
    m_len = loader.getAttr(QStringLiteral("len"), QString()).toInt();
    // Without a text_display element the current display is kept. Type 1001 yields a decimal
    // display, any other type goes to makeInst; setTextDisplay hands ownership to the definition,
    // deleting the old display, before the new one loads its attributes.
    if (loader.entry(QStringLiteral("text_display"), NS_UTLib::TXmlLoader::HINT_SILENT)) {
        int const type = loader.getAttr(QStringLiteral("type"), QString()).toInt();
        NS_UTLib::TTextDisplay* const display = type == kPgnDisplayType
                                                    ? new NS_UTLib::TTextDisplay_dec
                                                    : NS_UTLib::TTextDisplay::makeInst(type, QString());
        setTextDisplay(display);
        display->load(loader);
        loader.exit();
    }
    loader.exit();
}

// Copies the content of other, which must not be null, keeping this definition's spn unless
// withSpn is set. The byte order is not copied. Float types force the length, e.g. a BS_FLOAT32
// source gives 32 whatever its m_len; the display is cloned so both keep their own.
void TDataDetail::retvFrom(TDataDetail const* other, bool withSpn)
{
    m_name = other->m_name;
    m_unit = other->m_unit;
    m_comment = other->m_comment;
    m_factor = other->m_factor;
    m_offset = other->m_offset;
    m_min = other->m_min;
    m_max = other->m_max;
    m_type = other->m_type;
    m_len = other->m_type == ::BS_FLOAT64 ? 64 : other->m_type == ::BS_FLOAT32 ? 32 : other->m_len;
    setTextDisplay(other->m_display ? other->m_display->clone() : nullptr);
    if (withSpn)
        m_spn = other->m_spn;
}

// Float types report their fixed width whatever m_len holds.
int TDataDetail::getLen() const
{
    if (m_type == ::BS_FLOAT64)
        return 64;
    if (m_type == ::BS_FLOAT32)
        return 32;
    return m_len;
}

// Integer lengths are capped at 32, e.g. setLen(40) stores 32; for float types the argument is
// ignored.
void TDataDetail::setLen(int len)
{
    if (m_type == ::BS_FLOAT64)
        m_len = 64;
    else if (m_type == ::BS_FLOAT32)
        m_len = 32;
    else
        m_len = std::min(len, 32);
}

// Re-applies the length rule for the new type: switching from BS_FLOAT64 to an integer type turns
// the stored 64 into 32.
void TDataDetail::setBsNumType(::EBsNumType type)
{
    m_type = type;
    if (type == ::BS_FLOAT64)
        m_len = 64;
    else if (type == ::BS_FLOAT32)
        m_len = 32;
    else
        m_len = std::min(m_len, 32);
}

void TDataDetail::setTextDisplay(NS_UTLib::TTextDisplay* display)
{
    // Passing the current display is a no-op; without this check the delete below would free the
    // display just set. The definition takes ownership of display, which may be null.
    if (display == m_display)
        return;
    delete m_display;
    m_display = display;
}

// ---------------------------------------------------------------- item

TPUitem::TPUitem(TDataDetail const* definition)
    : m_def(const_cast<TDataDetail*>(definition))
{
}

// Copies share the definition pointer; the item does not own it.
TPUitem::TPUitem(TPUitem const& other)
    : NS_UTLib::IDataDetail_multiplexer(other)
    , m_def(other.m_def)
    , m_bytePos(other.m_bytePos)
    , m_bitPos(other.m_bitPos)
{
}

// Sets no definition here; TPUitem_independ's constructor from a signal assigns one right after.
TPUitem::TPUitem(TCANdataDetail const& signal)
    : NS_UTLib::IDataDetail_multiplexer(signal)
    , m_bytePos(signal.getBytePos())
    , m_bitPos(signal.getBitPos())
{
}

// Shares other's definition, as the copy constructor does.
TPUitem& TPUitem::operator=(TPUitem const& other)
{
    NS_UTLib::IDataDetail_multiplexer::operator=(other);
    m_def = other.m_def;
    m_bytePos = other.m_bytePos;
    m_bitPos = other.m_bitPos;
    return *this;
}

TPUitem::~TPUitem() = default;

// Replaces only the multiplexer part; definition and positions stay.
void TPUitem::retvMultiplexerFrom(NS_UTLib::IDataDetail_multiplexer const& signal)
{
    NS_UTLib::IDataDetail_multiplexer::operator=(signal);
}

// Writes only multiplexer state and positions; the definition is saved by TPUitem_independ::save
// or not at all.
void TPUitem::save(NS_UTLib::TXmlWriter& writer) const
{
    writer.entry(kItemTag);
    NS_UTLib::IDataDetail_multiplexer::save(writer);
    writer.setAttr(QStringLiteral("byte_pos"), m_bytePos);
    writer.setAttr(QStringLiteral("bit_pos"), m_bitPos);
    writer.exit();
}

// The start as stored, unchecked.
void TPUitem::load(NS_UTLib::TXmlLoader& loader)
{
    // An absent element leaves the item unchanged.
    if (!loader.entry(kItemTag, NS_UTLib::TXmlLoader::HINT_SILENT))
        return;
    NS_UTLib::IDataDetail_multiplexer::load(loader);
    m_bytePos = loader.getAttr(QStringLiteral("byte_pos"), QString()).toInt();
    m_bitPos = loader.getAttr(QStringLiteral("bit_pos"), QString()).toInt();
    loader.exit();
}

double TPUitem::getLsb() const
{
    // These accessors dereference m_def unchecked, so an item needs a definition before use;
    // getTextDisplay alone tests for null.
    return m_def->getLsb();
}
double TPUitem::getOffset() const
{
    return m_def->getOffset();
}
int TPUitem::getLen() const
{
    return m_def->getLen();
}
int TPUitem::getBytePos() const
{
    return m_bytePos;
}
int TPUitem::getBitPos() const
{
    // A BS_FLOAT64 item always reports bit 0, whatever m_bitPos holds.
    return m_def->getBsNumType() == ::BS_FLOAT64 ? 0 : m_bitPos;
}
QString TPUitem::getName() const
{
    return m_def->getName();
}
QString TPUitem::getUnit() const
{
    return m_def->getUnit();
}
QString TPUitem::getComment() const
{
    return m_def->getComment();
}
double TPUitem::getMinActivity() const
{
    return m_def->getMinActivity();
}
double TPUitem::getMaxActivity() const
{
    return m_def->getMaxActivity();
}
NS_UTLib::EByteOrder TPUitem::getByteOrder() const
{
    return m_def->getByteOrder();
}
::EBsNumType TPUitem::getBsNumType() const
{
    return m_def->getBsNumType();
}
void TPUitem::setBytePos(int bytePos)
{
    m_bytePos = bytePos;
}

void TPUitem::setBitPos(int bitPos)
{
    // Clamps to 0..7, e.g. 9 becomes 7 and -1 becomes 0; a BS_FLOAT64 definition forces 0.
    m_bitPos = m_def->getBsNumType() == ::BS_FLOAT64 ? 0 : std::clamp(bitPos, 0, 7);
}

void TPUitem::setLen(int len)
{
    m_def->setLen(len);
}
void TPUitem::setLsb(double factor)
{
    m_def->setLsb(factor);
}
void TPUitem::setOffset(double offset)
{
    m_def->setOffset(offset);
}
void TPUitem::setName(QString const& name)
{
    m_def->setName(name);
}
void TPUitem::setUnit(QString const& unit)
{
    m_def->setUnit(unit);
}
void TPUitem::setComment(QString const& comment)
{
    m_def->setComment(comment);
}

void TPUitem::setBsNumType(::EBsNumType type)
{
    // The type change can alter the bit rule, so the stored bit is re-applied: going to BS_FLOAT64
    // turns bit 5 into 0, and switching back does not restore 5.
    m_def->setBsNumType(type);
    setBitPos(m_bitPos);
}

void TPUitem::setMinActivity(double value)
{
    m_def->setMinActivity(value);
}
void TPUitem::setMaxActivity(double value)
{
    m_def->setMaxActivity(value);
}

void TPUitem::setTextDisplay(NS_UTLib::TTextDisplay* display)
{
    // The display belongs to the definition; the item keeps no display of
    // its own, and an orphan handed to it would leak.
    delete display;
}

NS_UTLib::TTextDisplay* TPUitem::getTextDisplay() const
{
    return m_def ? m_def->getTextDisplay() : nullptr;
}

// ---------------------------------------------------------------- stand-alone item

TPUitem_independ::TPUitem_independ()
    : TPUitem(new TDataDetail(0u))
{
}

TPUitem_independ::TPUitem_independ(TPUitem_independ const& other)
    : TPUitem(other)
{
    // The base copy shares other's definition; it is replaced at once by a private copy that this
    // destructor deletes.
    m_def = new TDataDetail(*other.m_def);
}

TPUitem_independ::TPUitem_independ(TPUitem const& other)
    : TPUitem(other)
{
    // Deep-copies the definition of any item, shared or owned; getDefinition must not return null.
    m_def = new TDataDetail(*other.getDefinition());
}

TPUitem_independ::TPUitem_independ(TCANdataDetail const& signal)
    : TPUitem(signal)
{
    // A definition built from a signal gets spn 0.
    m_def = new TDataDetail(0u, signal);
}

TPUitem_independ& TPUitem_independ::operator=(TPUitem_independ const& other)
{
    if (this == &other)
        return *this;
    // The old definition is held aside because the base assignment overwrites m_def with other's
    // pointer; it is deleted only after the new copy exists.
    TDataDetail* const own = m_def;
    TPUitem::operator=(other);
    m_def = new TDataDetail(*other.m_def);
    delete own;
    return *this;
}

TPUitem_independ::~TPUitem_independ()
{
    // Frees the private definition; TPUitem's destructor leaves m_def alone.
    delete m_def;
}

void TPUitem_independ::save(NS_UTLib::TXmlWriter& writer) const
{
    // Order matters: load reads the item element, then the spn element, inside this tag.
    writer.entry(kIndependTag);
    TPUitem::save(writer);
    m_def->save(writer);
    writer.exit();
}

void TPUitem_independ::load(NS_UTLib::TXmlLoader& loader)
{
    // Loads with no database.
    load(loader, nullptr);
}

void TPUitem_independ::load(NS_UTLib::TXmlLoader& loader, Tj1939db* db)
{
    // An absent tag leaves item and definition unchanged.
    if (!loader.entry(kIndependTag, NS_UTLib::TXmlLoader::HINT_SILENT))
        return;
    TPUitem::load(loader);
    m_def->load(loader, db);
    loader.exit();
}

// ---------------------------------------------------------------- DTC item

namespace {

unsigned int byteAt(QByteArray const& payload, int index)
{
    // Indexes outside the payload read as 0, so a short payload yields zeros for the bytes it
    // lacks.
    return index >= 0 && index < payload.size() ? static_cast<unsigned char>(payload.at(index)) : 0u;
}

} // namespace

double TPUitem_independ_dtcspn::value(QByteArray const& payload, double inactiveValue) const
{
    // An empty payload means no value; a non-empty one shorter than the start still decodes, with
    // absent bytes as 0.
    if (payload.isEmpty())
        return inactiveValue;
    int const start = getBytePos();
    // Builds a 19-bit number from three bytes at the item's byte position: the first byte, the
    // second times 256, and the top three bits of the third times 65536. Bytes 0x34, 0x12, 0xE0
    // give 52 + 4608 + 7 × 65536 = 463412.
    return byteAt(payload, start) + byteAt(payload, start + 1) * 256u + (byteAt(payload, start + 2) >> 5) * 65536u;
}

QString TPUitem_independ_dtcspn::getDispText(QByteArray const& payload, QString const& inactiveText) const
{
    if (payload.isEmpty())
        return inactiveText;
    // Shows the decoded number in decimal.
    return QString::number(static_cast<unsigned int>(value(payload, 0.0)));
}

} // namespace N_j1939

// The signal from a J1939 item lives with the item.
TCANdataDetail::TCANdataDetail(N_j1939::TPUitem const& item)
    : NS_UTLib::TDataDetail(item)
{
}

} // namespace NS_CANDriver
