/*
 * TDataDetail describes one signal packed as a bit field in a byte payload. m_coding holds the
 * position, length, scaling, numeric type and byte order, beside a name, unit and comment, with
 * XML forms for single items and lists. Coding setters clamp their input and call codingChanged(),
 * which drops a cached copy of the coding parameters and a prebuilt TBitFieldDecoder; value()
 * decodes and fill() encodes through that cache. The cache is guarded by an atomic state, so a
 * reader uses the settled copy, fills it once, or builds a private copy while another thread
 * fills.
 */
#include <quillon/signaldef.h>

#include <quillon/xmlio.h>

#include <QCoreApplication>

#include <cmath>

namespace NS_UTLib {

namespace {

const QString kDetailTag = QStringLiteral("t_data_detail");
const QString kListTag = QStringLiteral("data_detail_list");

// item_0, item_1, and so on, one child element per list entry.
QString itemTag(int index)
{
    return QStringLiteral("item_%1").arg(index);
}

} // namespace

TDataDetail::TDataDetail(EByteOrder order)
{
    m_coding.setByteOrder(order);
}

TDataDetail::TDataDetail(TDataDetail const& other) = default;

// The multiplexer base part is copied, and the coding, name, unit and comment are taken from the
// source.
TDataDetail::TDataDetail(IDataDetail_multiplexer const& source)
    : IDataDetail_multiplexer(source)
    , m_coding(source)
    , m_name(source.getName())
    , m_unit(source.getUnit())
    , m_comment(source.getComment())
{
}

TDataDetail& TDataDetail::operator=(TDataDetail const& other) = default;

TDataDetail::~TDataDetail() = default;

void TDataDetail::save(TXmlWriter& writer) const
{
    // Base-class attributes, then name, unit, comment and coding attributes, all on one
    // t_data_detail element; load() reads them in the same order.
    writer.entry(kDetailTag);
    IDataDetail_multiplexer::save(writer);
    writer.setAttr(QStringLiteral("name"), m_name);
    writer.setAttr(QStringLiteral("unit"), m_unit);
    writer.setAttr(QStringLiteral("comment"), m_comment);
    m_coding.saveAttributes(writer);
    writer.exit();
}

void TDataDetail::load(TXmlLoader& loader)
{
    // Silent entry: without the element the object keeps its current settings.
    if (!loader.entry(kDetailTag, TXmlLoader::HINT_SILENT))
        return;
    IDataDetail_multiplexer::load(loader);
    m_name = loader.getAttr(QStringLiteral("name"), QString());
    m_unit = loader.getAttr(QStringLiteral("unit"), QString());
    m_comment = loader.getAttr(QStringLiteral("comment"), QString());
    m_coding.loadAttributes(loader);
    // The loaded layout replaces the cached one, so the next decode rebuilds from it.
    codingChanged();
    loader.exit();
}

double TDataDetail::getLsb() const
{
    return m_coding.getLsb();
}
double TDataDetail::getOffset() const
{
    return m_coding.getOffset();
}

// Float types report a fixed width whatever length is stored.
int TDataDetail::getLen() const
{
    switch (getBsNumType()) {
    case BS_FLOAT32: return 32;
    case BS_FLOAT64: return 64;
    default: return m_coding.getLen();
    }
}

int TDataDetail::getBytePos() const
{
    return m_coding.getBytePos();
}

int TDataDetail::getBitPos() const
{
    // A 64-bit float always starts on a byte boundary.
    return getBsNumType() == BS_FLOAT64 ? 0 : m_coding.getBitPos();
}

QString TDataDetail::getName() const
{
    return m_name;
}
QString TDataDetail::getUnit() const
{
    return m_unit;
}
QString TDataDetail::getComment() const
{
    return m_comment;
}
double TDataDetail::getMinActivity() const
{
    return m_coding.getMinActivity();
}
double TDataDetail::getMaxActivity() const
{
    return m_coding.getMaxActivity();
}
EByteOrder TDataDetail::getByteOrder() const
{
    return m_coding.getByteOrder();
}
EBsNumType TDataDetail::getBsNumType() const
{
    return m_coding.getBsNumType();
}

void TDataDetail::setByteOrder(EByteOrder order)
{
    m_coding.setByteOrder(order);
    codingChanged();
}

void TDataDetail::setBytePos(int bytePos)
{
    // Only negatives are clamped here; a position past the payload is reported by limitCheck(),
    // not refused.
    m_coding.setBytePos(qMax(0, bytePos));
    codingChanged();
}

void TDataDetail::setBitPos(int bitPos)
{
    // The bit position is kept within a byte: 9 becomes 7 and -1 becomes 0.
    m_coding.setBitPos(getBsNumType() == BS_FLOAT64 ? 0 : qBound(0, bitPos, 7));
    codingChanged();
}

void TDataDetail::setLen(int len)
{
    switch (getBsNumType()) {
    case BS_FLOAT64: m_coding.setLen(64); break;
    case BS_FLOAT32: m_coding.setLen(32); break;
    // Integer fields take 1–32 bits: 0 becomes 1 and 40 becomes 32.
    default: m_coding.setLen(qBound(1, len, 32)); break;
    }
    codingChanged();
}

void TDataDetail::setLsb(double factor)
{
    // A negative factor is a valid scaling (the range runs downward); a zero
    // or non-finite factor cannot be divided back when encoding.
    m_coding.setLsb(std::isfinite(factor) && factor != 0.0 ? factor : 0.0);
    codingChanged();
}

void TDataDetail::setOffset(double offset)
{
    m_coding.setOffset(offset);
    codingChanged();
}
void TDataDetail::setName(QString const& name)
{
    // Name, unit and comment are not part of the coding, so the cache is left alone.
    m_name = name;
}
void TDataDetail::setUnit(QString const& unit)
{
    m_unit = unit;
}
void TDataDetail::setComment(QString const& comment)
{
    m_comment = comment;
}

void TDataDetail::setBsNumType(EBsNumType type)
{
    m_coding.setBsNumType(type);
    // Re-applies length and bit position under the new type. Switching to BS_FLOAT64 sets 64 and
    // 0. Switching back to an integer type reads the stored 64, which setLen() clamps to 32.
    setLen(getLen());
    setBitPos(getBitPos());
    codingChanged();
}

void TDataDetail::setMinActivity(double value)
{
    // The activity limits are not read into RCoding, so no cache reset is needed.
    m_coding.setMinActivity(value);
}
void TDataDetail::setMaxActivity(double value)
{
    m_coding.setMaxActivity(value);
}

// ---- the codec on the cached coding ----

void TDataDetail::codingChanged()
{
    // The next coding() call rebuilds the parameters and decoder from the getters.
    m_cache.reset();
}

void TDataDetail::readCoding(RCoding& c) const
{
    // Going through the getters applies their float rules (fixed length, bit position 0) to the
    // cached values.
    c.bytePos = getBytePos();
    c.bitPos = getBitPos();
    c.len = getLen();
    c.fillBytes = getLenBytes();
    c.fillNull = getLenNull();
    c.factor = getLsb();
    c.offset = getOffset();
    c.max = getMax();
    c.min = getMin();
    c.type = getBsNumType();
    c.order = getByteOrder();
    // Any order other than EBO_LSB builds a big-endian decoder.
    c.decoder = TBitFieldDecoder(c.order != EBO_LSB, c.bytePos, c.bitPos, c.len, c.factor, c.offset, c.type);
}

TDataDetail::RCoding const& TDataDetail::coding(RCoding& local) const
{
    // The acquire load pairs with the release store below, so a thread that sees Ready also sees
    // the filled coding.
    if (m_cache.m_state.load(std::memory_order_acquire) == TCodingCache::Ready)
        return m_cache.coding;
    int stale = TCodingCache::Stale;
    // Only the thread that swaps Stale to Filling writes the shared copy. The swap also fails if
    // the state turned Ready meanwhile, and that thread then builds its own copy.
    if (!m_cache.m_state.compare_exchange_strong(stale, TCodingCache::Filling, std::memory_order_acquire)) {
        // Another thread is filling it: take the getters' answer directly.
        readCoding(local);
        // local belongs to the caller's frame, so the reference stays valid only while that caller
        // runs.
        return local;
    }
    readCoding(m_cache.coding);
    // The release store publishes the filled coding to readers.
    m_cache.m_state.store(TCodingCache::Ready, std::memory_order_release);
    return m_cache.coding;
}

double TDataDetail::value(QVector<unsigned char> const& payload) const
{
    // The settled cache decodes here, without a further call.
    if (m_cache.m_state.load(std::memory_order_acquire) == TCodingCache::Ready)
        return m_cache.coding.decoder.value(payload.constData(), payload.size());
    // This path may fill the cache, or decode through a private copy.
    return decodeCached(payload.constData(), payload.size());
}

double TDataDetail::value(QByteArray const& payload) const
{
    // QByteArray bytes are reinterpreted as unsigned so that both overloads share one decoder.
    auto const* data = reinterpret_cast<unsigned char const*>(payload.constData());
    if (m_cache.m_state.load(std::memory_order_acquire) == TCodingCache::Ready)
        return m_cache.coding.decoder.value(data, payload.size());
    return decodeCached(data, payload.size());
}

void TDataDetail::fill(QVector<unsigned char>& payload, double value) const
{
    // data() detaches a shared payload before it is written.
    encodeCached(payload.data(), payload.size(), value);
}

void TDataDetail::fill(QByteArray& payload, double value) const
{
    // Non-const QByteArray::data() also detaches a shared buffer before writing.
    encodeCached(reinterpret_cast<unsigned char*>(payload.data()), payload.size(), value);
}

double TDataDetail::decodeCached(unsigned char const* data, int size) const
{
    // local is used only when another thread is filling the cache.
    RCoding local;
    return coding(local).decoder.value(data, size);
}

void TDataDetail::encodeCached(unsigned char* data, int size, double value) const
{
    RCoding local;
    RCoding const& c = coding(local);
    // EBO_LSB uses the little-endian filler; every other order uses the big-endian one.
    if (c.order == EBO_LSB)
        byte_array_fill_lsb3(value, c.bytePos, c.bitPos, c.len, c.factor, c.offset, c.type, c.fillBytes, c.fillNull,
                             c.max, c.min, data, size);
    else
        byte_array_fill_msb3(value, c.bytePos, c.bitPos, c.len, c.factor, c.offset, c.type, c.fillBytes, c.fillNull,
                             c.max, c.min, data, size);
}

// Returns an empty string when the field fits in totalBits, otherwise a translated message.
QString TDataDetail::limitCheck(TDataDetail const* signal, int totalBits)
{
    // Wide enough for whatever positions a file stored.
    const long long bytePos = signal->getBytePos();
    const long long bitPos = signal->getBitPos();
    const long long len = signal->getLen();
    bool fits;
    if (signal->getByteOrder() == EBO_LSB) {
        // Example: byte 7, bit 4, length 8 gives 56 + 4 + 8 = 68, which does not fit 64 bits.
        fits = bytePos * 8 + bitPos + len <= totalBits;
    } else {
        // A big-endian field starts in its byte position and continues at
        // lower byte indices: the starting byte must lie inside the payload
        // and the field must not run below byte 0.
        const long long usedInFirstByte = qMin(len, 8 - bitPos);
        // Example: byte 1, bit 4, length 12, with getLenBytes() 2: 4 bits are used in the first
        // byte, 8 + 4 + 4 = 16 fits 16 bits, and 1 - 2 + 1 = 0 does not run below byte 0.
        fits = bytePos * 8 + bitPos + usedInFirstByte <= totalBits && bytePos - signal->getLenBytes() + 1 >= 0;
    }
    if (fits)
        return QString();
    // The message is the translated text, then the bit count, then "!".
    return QStringLiteral("%1%2!").arg(QCoreApplication::translate("NS_UTLib::TDataDetail", "data len is longer than"),
                                       QString::number(totalBits));
}

void TDataDetail::saveAsXml(QList<TDataDetail> const& details, TXmlWriter& writer)
{
    writer.entry(kListTag);
    // count is written before the item_i children, and each child holds one t_data_detail element.
    writer.setAttr(QStringLiteral("count"), details.size());
    for (int i = 0; i < details.size(); ++i) {
        writer.entry(itemTag(i));
        details.at(i).save(writer);
        writer.exit();
    }
    writer.exit();
}

QByteArray TDataDetail::saveAsXml(QList<TDataDetail> const& details)
{
    TXmlWriter writer(QStringLiteral("data_detail_xml"));
    saveAsXml(details, writer);
    QByteArray bytes;
    writer.save(bytes);
    return bytes;
}

QList<TDataDetail> TDataDetail::loadFrmXml(TXmlLoader& loader)
{
    QList<TDataDetail> details;
    if (!loader.entry(kListTag, TXmlLoader::HINT_SILENT))
        return details;
    // Only the items the file holds: a forged count with one item must not
    // make the list grow by placeholders.
    loader.forEachListItem(QStringLiteral("count"), QStringLiteral("item_"), [&](int) {
        // Each entry starts as little-endian; an item with no t_data_detail element keeps that
        // default, because load() returns without changes.
        details.append(TDataDetail(EBO_LSB));
        details.last().load(loader);
    });
    loader.exit();
    // Returns an empty list when the list element is missing.
    return details;
}

QList<TDataDetail> TDataDetail::loadFrmXml(QByteArray const& bytes)
{
    TXmlLoader loader(bytes);
    return loadFrmXml(loader);
}

QByteArray TDataDetail::saveToByteArray(TDataDetail const& signal)
{
    TXmlWriter writer(QStringLiteral("TDataDetail"));
    // The extra "detail" level is what loadFrmByteArray() enters before loading.
    writer.entry(QStringLiteral("detail"));
    signal.save(writer);
    writer.exit();
    QByteArray bytes;
    writer.save(bytes);
    return bytes;
}

void TDataDetail::loadFrmByteArray(TDataDetail& signal, QByteArray const& bytes)
{
    TXmlLoader loader(bytes);
    // Without the "detail" element, signal is left unchanged.
    if (loader.entry(QStringLiteral("detail"), TXmlLoader::HINT_SILENT)) {
        signal.load(loader);
        loader.exit();
    }
}

} // namespace NS_UTLib
