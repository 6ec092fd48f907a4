/*
 * Describes a numeric field packed at a byte and bit position of a payload, and converts between
 * payload bits and scaled values. IDataDetail reads the whole layout through virtual getters for
 * position, length, factor, offset, byte order and number type, and hands these to the
 * byte_array_* helpers for the chosen byte order. Its defaults are little-endian, unsigned and the
 * normal detail type. The TByteOrder singletons map a byte, a bit and a bit offset to an absolute
 * bit index, one singleton per byte order. Saving writes only an empty marker element.
 */
#include <quillon/datadetail.h>

#include <quillon/xmlio.h>

#include <QCoreApplication>

#include <cmath>

namespace NS_UTLib {

namespace {

const char* const kDetailContext = "NS_UTLib::IDataDetail";
const QString kMarkerTag = QStringLiteral("i_data_detail");

inline unsigned char const* bytesOf(QByteArray const& payload)
{
    return reinterpret_cast<unsigned char const*>(payload.constData());
}

// 2^n; exact for every length a field may have. Any stored length is safe.
inline double pow2(long long n)
{
    // Shifting handles 0 to 63 exactly; anything else goes through ldexp, with the exponent
    // clamped so the int cast cannot overflow.
    if (n >= 0 && n < 64)
        return double(1ULL << n);
    return std::ldexp(1.0, int(qBound(-4096LL, n, 4096LL)));
}

QString numberText(NS_GvxClass::ENumType code, double value)
{
    // NONE, or a code with no instance, falls back to six significant digits.
    NS_GvxClass::TNumType const* type = code == NS_GvxClass::NONE ? nullptr : NS_GvxClass::TNumType::inst(code);
    if (!type)
        return QString::number(value, 'g', 6);
    return type->fmt2Text(value);
}

} // namespace

// ---- byte orders ----

TByteOrder::~TByteOrder() = default;

TByteOrder_lsb* TByteOrder_lsb::getInst()
{
    static TByteOrder_lsb order;
    return &order;
}

int TByteOrder_lsb::getAbsPos(int byte, int bit, int k) const
{
    // Bits run upward across bytes: byte 5, bit 6, k 3 gives 49, which is byte 6, bit 1.
    return byte * 8 + bit + k;
}

int TByteOrder_lsb::getByteOrder() const
{
    return EBO_LSB;
}
int TByteOrder_lsb::getPlusByteWhenBitPosLessThanZero() const
{
    // When a bit position steps below 0, the byte index moves down one for little-endian; the
    // big-endian order reverses both steps.
    return -1;
}
int TByteOrder_lsb::getPlusByteWhenBitPosMoreThanEight() const
{
    return 1;
}

TByteOrder_msb* TByteOrder_msb::getInst()
{
    static TByteOrder_msb order;
    return &order;
}

int TByteOrder_msb::getAbsPos(int byte, int bit, int k) const
{
    // Each further byte lies one index lower.
    const int s = bit + k;
    // Trace byte 5, bit 6, k 3: s is 9, giving byte 4, bit 1, index 33.
    return (byte - s / 8) * 8 + s % 8;
}

int TByteOrder_msb::getByteOrder() const
{
    return EBO_MSB;
}
int TByteOrder_msb::getPlusByteWhenBitPosLessThanZero() const
{
    return 1;
}
int TByteOrder_msb::getPlusByteWhenBitPosMoreThanEight() const
{
    return -1;
}

// ---- signal interface ----

IDataDetail::~IDataDetail() = default;

void IDataDetail::save(TXmlWriter& writer) const
{
    // Only an empty marker is written; the field layout is not saved here.
    writer.entry(kMarkerTag);
    writer.exit();
}

void IDataDetail::load(TXmlLoader& loader)
{
    // HINT_SILENT lets a missing marker pass without complaint.
    if (loader.entry(kMarkerTag, TXmlLoader::HINT_SILENT))
        loader.exit();
}

// The base keeps none of these values, so its setters do nothing.
void IDataDetail::setDataDetailType(EDataDetailType) {}
void IDataDetail::setByteOrder(EByteOrder) {}
void IDataDetail::setBsNumType(EBsNumType) {}

double IDataDetail::decode(unsigned char const* data, int size) const
{
    const int bytePos = getBytePos();
    const int bitPos = getBitPos();
    const int len = getLen();
    if (getByteOrder() == EBO_LSB)
        return byte_array_value_lsb(bytePos, bitPos, len, getLsb(), getOffset(), getBsNumType(), data, size);
    return byte_array_value_msb(bytePos, bitPos, len, getLsb(), getOffset(), getBsNumType(), data, size);
}

void IDataDetail::encode(unsigned char* data, int size, double value) const
{
    const int bytePos = getBytePos();
    const int bitPos = getBitPos();
    const int len = getLen();
    const double factor = getLsb();
    const double offset = getOffset();
    const EBsNumType type = getBsNumType();
    // The byte span, the padding and the getMax/getMin range are computed here and passed to the
    // fill helper, so overriding those getters changes what encode hands over.
    const int lenBytes = getLenBytes();
    const int lenNull = getLenNull();
    const double max = getMax();
    const double min = getMin();
    if (getByteOrder() == EBO_LSB)
        byte_array_fill_lsb3(value, bytePos, bitPos, len, factor, offset, type, lenBytes, lenNull, max, min, data,
                             size);
    else
        byte_array_fill_msb3(value, bytePos, bitPos, len, factor, offset, type, lenBytes, lenNull, max, min, data,
                             size);
}

unsigned long long IDataDetail::raw(unsigned char const* data, int size) const
{
    if (getByteOrder() == EBO_LSB)
        return byte_array_rawval_lsb(getBytePos(), getBitPos(), getLen(), data, size);
    return byte_array_rawval_msb(getBytePos(), getBitPos(), getLen(), data, size);
}

void IDataDetail::fill(QVector<unsigned char>& payload, double value) const
{
    // data() detaches a shared payload before it is written.
    encode(payload.data(), payload.size(), value);
}

void IDataDetail::fill(QByteArray& payload, double value) const
{
    encode(reinterpret_cast<unsigned char*>(payload.data()), payload.size(), value);
}

double IDataDetail::value(QVector<unsigned char> const& payload) const
{
    return decode(payload.constData(), payload.size());
}

double IDataDetail::value(QByteArray const& payload) const
{
    return decode(bytesOf(payload), payload.size());
}

unsigned long long IDataDetail::rawval(QVector<unsigned char> const& payload) const
{
    return raw(payload.constData(), payload.size());
}

unsigned long long IDataDetail::rawval(QByteArray const& payload) const
{
    return raw(bytesOf(payload), payload.size());
}

int IDataDetail::getKeyOfIdentifier() const
{
    // Wraps rather than overflows for absurd stored positions.
    return static_cast<int>(static_cast<long long>(getBytePos()) * 10000 + getBitPos());
}

EByteOrder IDataDetail::getByteOrder() const
{
    return EBO_LSB;
}
EDataDetailType IDataDetail::getDataDetailType() const
{
    return DDT_NORMAL;
}
EBsNumType IDataDetail::getBsNumType() const
{
    return BS_UINT;
}

NS_GvxClass::ENumType IDataDetail::getNumType() const
{
    const EBsNumType type = getBsNumType();
    if (type == BS_FLOAT32)
        return NS_GvxClass::F32;
    if (type == BS_FLOAT64)
        return NS_GvxClass::F64;
    const double factor = getLsb();
    // A fractional factor yields fractional values, so the type is float: a factor of 0.5 gives
    // F32.
    if (!(factor == std::trunc(factor))) // a fraction, or NaN
        return NS_GvxClass::F32;
    // A negative offset can push an unsigned raw value below zero: factor 1 with offset -40 gives
    // I32.
    if (getOffset() < 0.0)
        return NS_GvxClass::I32;
    return type != BS_SINT ? NS_GvxClass::N32 : NS_GvxClass::I32;
}

int IDataDetail::getLenBytes() const
{
    return len_byte(getBitPos(), getLen());
}

int IDataDetail::getLenNull() const
{
    return len_null(getBitPos(), getLen());
}

QString IDataDetail::getDispText(QVector<unsigned char> const& payload) const
{
    return numberText(getNumType(), value(payload));
}

QString IDataDetail::getDispText(QByteArray const& payload) const
{
    return numberText(getNumType(), value(payload));
}

double IDataDetail::getMax() const
{
    const int len = getLen();
    const double factor = getLsb();
    const double offset = getOffset();
    switch (getBsNumType()) {
    // Unsigned means all len bits set: len 8, factor 0.5, offset -40 gives -40 + 255 * 0.5 = 87.5.
    case BS_UINT: return offset + (pow2(len) - 1.0) * factor;
    // Signed: len 8 with factor 1 gives 127 here and -128 from getMin.
    case BS_SINT: return offset + (pow2(static_cast<long long>(len) - 1) - 1.0) * factor;
    case BS_FLOAT32: return offset + 3.4e38 * factor;
    default: return offset + 1.7e308 * factor;
    }
}

double IDataDetail::getMin() const
{
    const int len = getLen();
    const double factor = getLsb();
    const double offset = getOffset();
    switch (getBsNumType()) {
    case BS_UINT: return offset;
    case BS_SINT: return offset - pow2(static_cast<long long>(len) - 1) * factor;
    // Float fields are signed: the range mirrors the maximum.
    case BS_FLOAT32: return offset - 3.4e38 * factor;
    default: return offset - 1.7e308 * factor;
    }
}

bool IDataDetail::isTtlLenValid(int total) const
{
    if (getByteOrder() == EBO_LSB)
        return static_cast<long long>(getBytePos()) + getLenBytes() <= total;
    // Big-endian only requires the start byte to lie inside the payload.
    return getBytePos() < total;
}

int IDataDetail::getLowBytePos() const
{
    if (getByteOrder() == EBO_LSB)
        return getBytePos();
    // Big-endian fields occupy bytePos and the bytes below it: bytePos 3 spanning 2 bytes starts
    // at 2.
    return getBytePos() - getLenBytes() + 1;
}

int IDataDetail::getOverallBitPos() const
{
    return static_cast<int>(static_cast<long long>(getBytePos()) * 8 + getBitPos());
}

QString IDataDetail::textOfByteOrder(EByteOrder order)
{
    // Any order other than EBO_LSB reads as big-endian.
    if (order == EBO_LSB)
        return QCoreApplication::translate(kDetailContext, "Little Endian");
    return QCoreApplication::translate(kDetailContext, "Big Endian");
}

QString IDataDetail::textOfBsNumType(EBsNumType type)
{
    switch (type) {
    case BS_UINT: return QCoreApplication::translate(kDetailContext, "unsigned integer");
    case BS_SINT: return QCoreApplication::translate(kDetailContext, "signed integer");
    case BS_FLOAT32: return QCoreApplication::translate(kDetailContext, "32 bit float");
    // Unknown values read as 64-bit float, matching the default branch of getMax and getMin.
    default: return QCoreApplication::translate(kDetailContext, "64 bit float");
    }
}

int IDataDetail::lenNull(int bitPos, int len)
{
    // Static forms of the helpers behind getLenNull and getLenBytes, for callers without an
    // instance.
    return len_null(bitPos, len);
}

int IDataDetail::lenByte(int bitPos, int len)
{
    return len_byte(bitPos, len);
}

} // namespace NS_UTLib
