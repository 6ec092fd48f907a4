/*
 * Turns token texts into values for the syntax nodes and reads those values back in the forms the
 * readers need. A number node stores its text and derives its value as soon as setText runs.
 * Integers go through a fast digit parser, with QString's conversion as the fallback; decimals are
 * converted on their first request and cached. Identifier and byte-list nodes take their numbers
 * as parsed or parse them again in a chosen base, then clamp them to the identifier's range or to
 * one byte.
 */
#include <gantrel/gantrel.h>
#include <gantrel/logast.h>

#include "logbuild_p.h"

#include <quillon/conversions.h>

#include <cstring>

namespace NS_Gantrel {

// ------------------------------------------------------------ number texts

bool parseInteger(char const* text, int size, int base, qint64& value)
{
    // An empty text is never a number.
    if (size <= 0)
        return false;
    // Up to 15 digits fit whatever the base: no overflow test needed.
    int const safe = size < 15 ? size : 15;
    quint64 acc = 0;
    int i = 0;
    for (; i < safe; ++i) {
        unsigned const digit = digitValue(text[i]);
        if (digit >= unsigned(base))
            return false;
        acc = acc * unsigned(base) + digit;
    }
    quint64 const limit = quint64(INT64_MAX);
    for (; i < size; ++i) {
        unsigned const digit = digitValue(text[i]);
        if (digit >= unsigned(base))
            return false;
        // This overflow test runs before each further digit. In base 10, an acc of
        // 922337203685477580 takes a final 7 (giving INT64_MAX) but refuses an 8.
        if (acc > (limit - digit) / unsigned(base))
            return false;
        acc = acc * unsigned(base) + digit;
    }
    // value is written only on success.
    value = qint64(acc);
    return true;
}

namespace {

// QString's own conversion, for texts that are not plain digits (never
// produced by the scanners, possible for nodes built by hand).
bool convertLikeQString(TTokText const& text, int base, qint64& value)
{
    bool ok = false;
    qint64 const v = text.toString().toLongLong(&ok, base);
    if (ok)
        value = v;
    return ok;
}

bool convert(TTokText const& text, int base, qint64& value)
{
    // When the fast parser refuses, QString's conversion gets a second try; a text both refuse
    // leaves value untouched and returns false.
    if (parseInteger(text.data(), text.size(), base, value))
        return true;
    return convertLikeQString(text, base, value);
}

// Powers of ten that a double holds exactly; fastDecimal needs no more than 1e15.
double const powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// digits "." digits with at most 15 digits in all is exact in a double:
// the mantissa and the power of ten are both exact, so one division rounds
// correctly. Anything else goes through QString.
bool fastDecimal(char const* text, int size, double& value)
{
    quint64 mantissa = 0;
    int digits = 0;
    int fraction = -1;
    for (int i = 0; i < size; ++i) {
        char const c = text[i];
        // Only the first point counts as one; a second point is no digit, so the text goes to
        // QString.
        if (c == '.' && fraction < 0) {
            fraction = 0;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        mantissa = mantissa * 10 + quint64(c - '0');
        // A 16th digit refuses the text, even when leading zeros make it one.
        if (++digits > 15)
            return false;
        if (fraction >= 0)
            ++fraction;
    }
    // An empty text or a lone "." has no digits and is refused.
    if (digits == 0)
        return false;
    // "12.50" gives mantissa 1250 and fraction 2, so 1250 / 1e2 = 12.5; "7." gives fraction 0 and
    // 7 / 1e0.
    value = double(mantissa) / powersOfTen[fraction < 0 ? 0 : fraction];
    return true;
}

} // namespace

QString userTextOf(QByteArray const& bytes)
{
    int from = 0;
    int to = bytes.size();
    // At most one blank is dropped at each end; "  hi " gives " hi".
    if (from < to && bytes.at(from) == ' ')
        ++from;
    if (from < to && bytes.at(to - 1) == ' ')
        --to;
    return QString::fromUtf8(bytes.constData() + from, to - from);
}

qint64 secondsTextToMicros(char const* text, int size)
{
    quint64 seconds = 0;
    int i = 0;
    bool saturated = false;
    // The guard only keeps seconds from overflowing; a value too large for microseconds is caught
    // at the final check. Reading stops at the first byte that is no digit, so an empty text gives
    // 0.
    for (; i < size && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (seconds > 9223372036853ull) // beyond what fits in microseconds
            saturated = true;
        else
            seconds = seconds * 10 + quint64(text[i] - '0');
    }
    quint64 micros = 0;
    int place = 0;
    bool roundUp = false;
    if (i < size && text[i] == '.') {
        // Six fraction digits are kept, the seventh decides the rounding and any later ones are
        // ignored; "1.2345675" gives 1234568 microseconds.
        for (++i; i < size && text[i] >= '0' && text[i] <= '9'; ++i, ++place) {
            if (place < 6)
                micros = micros * 10 + quint64(text[i] - '0');
            else if (place == 6)
                roundUp = text[i] >= '5';
        }
    }
    // Fewer than six fraction digits are scaled up; "2.5" gives 500000 microseconds from its
    // fraction.
    for (; place < 6; ++place)
        micros *= 10;
    if (roundUp)
        ++micros;
    quint64 const limit = quint64(INT64_MAX);
    // The result saturates at INT64_MAX rather than wrapping when seconds × 10^6 + micros would
    // pass it.
    if (saturated || seconds > (limit - micros) / 1000000u)
        return INT64_MAX;
    return qint64(seconds * 1000000u + micros);
}

// ------------------------------------------------------------------ TTokText

void TTokText::assign(char const* text, int size)
{
    // A negative size counts as an empty text.
    if (size < 0)
        size = 0;
    // Any earlier heap copy is freed first. Texts up to InlineCapacity bytes live in m_inline;
    // longer ones get a heap copy with one extra byte for the terminating null.
    delete[] m_heap;
    m_heap = nullptr;
    m_size = size;
    char* out = m_inline;
    if (size > InlineCapacity)
        out = m_heap = new char[size_t(size) + 1];
    if (size > 0)
        std::memcpy(out, text, size_t(size));
    out[size] = '\0';
}

// ---------------------------------------------------------------------- TAst

TAst::~TAst() = default;

void TAst::setGantrel(TGantrel* reader)
{
    owner = reader;
}

void TAst::init() {}

// ---------------------------------------------------------------- TAstNumVal

void TAstNumVal::setText(char const* text)
{
    setText(text, text ? int(std::strlen(text)) : 0);
}

void TAstNumVal::setText(char const* text, int size)
{
    // A null text is stored as empty whatever size says, and the value is then derived from the
    // new text.
    this->text.assign(text, text ? size : 0);
    deriveValue();
}

qint64 TAstNum_uintval::value_AsHEX(bool hex) const
{
    // Uses the value derived at setText when it was parsed in the requested base; otherwise the
    // text is parsed again, giving 0 when it is no number of that base. Text "10" in a decimal
    // node asked for as hex gives 16.
    if (convertedBase == (hex ? 16 : 10))
        return value;
    qint64 v = 0;
    if (!convert(text, hex ? 16 : 10, v))
        return 0;
    return v;
}

void TAstNum_uintval_dec::deriveValue()
{
    qint64 v = 0;
    bool const ok = convert(text, 10, v);
    // A decimal text that fails reads as INT64_MAX, while a failed hex text reads as 0.
    // convertedBase 0 makes value_AsHEX parse the text again.
    value = ok ? v : INT64_MAX;
    convertedBase = ok ? 10 : 0;
}

void TAstNum_uintval_hex::deriveValue()
{
    qint64 v = 0;
    bool const ok = convert(text, 16, v);
    value = ok ? v : 0;
    convertedBase = ok ? 16 : 0;
}

double TAstNum_fltval::getValue_f64() const
{
    // Converted on the first call and cached, and getValue_i64 reads through the same cache.
    if (!derived) {
        double v = 0.0;
        if (!fastDecimal(text.data(), text.size(), v)) {
            bool ok = false;
            v = text.toString().toDouble(&ok);
            if (!ok)
                v = 0.0;
        }
        value = v;
        derived = true;
    }
    return value;
}

qint64 TAstNum_fltval::getValue_i64() const
{
    double const value = getValue_f64();
    // The negated test also catches NaN, which gives 0. Values at or below -9.2e18 give INT64_MIN
    // and values at or above 9.2e18 give INT64_MAX, so the cast only sees values inside the 64-bit
    // range.
    if (!(value > -9.2e18))
        return value < 0 ? INT64_MIN : 0;
    if (value >= 9.2e18)
        return INT64_MAX;
    return qint64(value);
}

// ------------------------------------------------------- other token nodes

QString TAstMsgDrct::dump() const
{
    return rx ? QStringLiteral("rx") : QStringLiteral("tx");
}

// ------------------------------------------------------------ grammar nodes

int TAstAtBison::getTkRow() const
{
    return getAstAtLex()->getTkRow();
}

int TAstAtBison::getTkCol() const
{
    return getAstAtLex()->getTkCol();
}

quint32 TAstCANid::bound(quint32 value) const
{
    // The largest standard identifier is 0x7FF and the largest extended one 0x1FFFFFFF.
    quint32 const limit = extended ? 0x1FFFFFFFu : 0x7FFu;
    return value > limit ? limit : value;
}

quint32 TAstCANid::getIDVal() const
{
    return bound(quint32(quint64(number->getValue_i64())));
}

quint32 TAstCANid::getIDVal_AsHEX(bool hex) const
{
    return bound(quint32(quint64(number->value_AsHEX(hex))));
}

bool TAstCANid::isBeyondKind() const
{
    // bound(0xFFFFFFFF) is just the kind's limit, so this is true for values above 0x7FF
    // (standard) or 0x1FFFFFFF (extended).
    return quint64(number->getValue_i64()) > bound(0xFFFFFFFFu);
}

bool TAstCANid::isBeyondKind_AsHEX(bool hex) const
{
    return quint64(number->value_AsHEX(hex)) > bound(0xFFFFFFFFu);
}

QString TAstCANid::dump() const
{
    // The clamped value in lower-case hex followed by its kind letter, e.g. "123s".
    return QStringLiteral("%1").arg(getIDVal(), 0, 16) + (extended ? QLatin1Char('x') : QLatin1Char('s'));
}

bool TAstByteArray::append(TAstNum_uintval const* item)
{
    // A full list refuses the item and leaves itemCount unchanged.
    if (itemCount >= MaxItems)
        return false;
    items[itemCount++] = item;
    return true;
}

namespace {

unsigned char limitByte(qint64 value)
{
    // Only the low 32 bits count, read as signed: 300 gives 255 and -1 gives 0.
    qint32 const low = qint32(quint32(quint64(value)));
    if (low < 0)
        return 0;
    if (low > 255)
        return 255;
    return static_cast<unsigned char>(low);
}

template <class ValueOf>
NS_Pandrel::TCANBytes byteList(int itemCount, bool fixed8, ValueOf valueOf)
{
    // With fixed8 there are exactly 8 bytes, padded with 0xFF and with items past the eighth left
    // out; otherwise there is one byte per item. Three items with fixed8 are followed by five 0xFF
    // bytes.
    int const size = fixed8 ? 8 : itemCount;
    NS_Pandrel::TCANBytes bytes(size, fixed8 ? 0xFF : 0x00);
    int const n = itemCount < size ? itemCount : size;
    unsigned char* out = bytes.data();
    for (int i = 0; i < n; ++i)
        out[i] = limitByte(valueOf(i));
    return bytes;
}

} // namespace

NS_Pandrel::TCANBytes TAstByteArray::getByteArray(bool fixed8) const
{
    return byteList(itemCount, fixed8, [this](int i) { return items[i]->getValue_i64(); });
}

NS_Pandrel::TCANBytes TAstByteArray::getByteArray_AsHHX(bool hex, bool fixed8) const
{
    // Builds the same list, with each number read in the requested base.
    return byteList(itemCount, fixed8, [this, hex](int i) { return items[i]->value_AsHEX(hex); });
}

QString TAstByteArray::dump() const
{
    NS_Pandrel::TCANBytes const bytes = getByteArray(false);
    return NS_UTLib::byteArray2HexText(QStringLiteral(" "), bytes.constData(), bytes.size());
}

} // namespace NS_Gantrel
