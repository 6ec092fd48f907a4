/*
 * A number kept as raw bytes in a holder (TVal) and read through a TNumType singleton that turns
 * those bytes into a long double and back, with a display format beside it. Every store goes
 * through m_type->memory and every read through m_type->value, so a change of type reads the value
 * with the old type and writes it with the new one. Text parsing (info and the retvInfoFrm family)
 * picks a type and format before storing. The same value is saved to XML and to data streams. The
 * operators compute on value() or value_i64() and give back plain numbers. Faults that have no
 * message text to return go to the process-wide message box.
 */
#include <quillon/fmtval.h>

#include <quillon/msgbox.h>
#include <quillon/regexp.h>
#include <quillon/xmlio.h>

#include "numeric_p.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDebug>

#include <climits>
#include <cstring>

namespace NS_GvxClass {

namespace {

const char* const kContext = "NS_GvxClass::TFmtVal";
const char* const kFactorContext = "NS_GvxClass::TNumValFactor";

// Marks the stream form whose value travels as the raw byte form (exact for
// every 64-bit integer) instead of as a double. Type codes never use this bit,
// so older readers' data is never mistaken for it.
constexpr qint32 kExactStreamFlag = 0x40000000;

QString tr(const char* text)
{
    return QCoreApplication::translate(kContext, text);
}

// For example, min 0 and max 255 give "Data must be 0~255!".
QString limitMessage(long long min, long long max)
{
    return tr("Data must be %1~%2!").arg(QString::number(min), QString::number(max));
}

// Faults that cannot be answered with a message text (operators, reading
// files) go to the user through the process-wide message box.
void reportRefusal(QString const& message)
{
    // Always logged; the message box is used only when its instance exists.
    qWarning().noquote() << message;
    if (NS_UTLib::TMsgBox::s_inst)
        NS_UTLib::TMsgBox::s_inst->postErrMsg(message, NS_UTLib::TMsgBox::MSG_PLAIN);
}

void reportUnknownType(QString const& code)
{
    reportRefusal(tr("Unknown numeric type code %1, the value is kept!").arg(code));
}

// A holder's bytes, read through a zero-padded copy when there are fewer
// than any type reads, so a short holder never reads past its end.
unsigned char const* readableBytes(QVector<unsigned char> const& bytes, unsigned char (&padded)[8])
{
    // For example, a four-byte I32 holder is copied into eight zeroed bytes, so a type that reads
    // more sees zeros in bytes 4 to 7 rather than memory past the holder.
    if (bytes.size() >= 8)
        return bytes.constData();
    std::memset(padded, 0, sizeof padded);
    std::memcpy(padded, bytes.constData(), static_cast<size_t>(bytes.size()));
    return padded;
}

// Decimal integer text (an optional sign and digits), exact for every value
// whose magnitude fits 64 bits.
long double decimalIntegerValue(QString const& text)
{
    bool ok = false;
    const qlonglong signedValue = text.toLongLong(&ok, 10);
    if (ok)
        return signedValue;
    const bool negative = text.startsWith(QLatin1Char('-'));
    const QString digits = (negative || text.startsWith(QLatin1Char('+'))) ? text.mid(1) : text;
    const qulonglong magnitude = digits.toULongLong(&ok, 10);
    if (ok)
        return negative ? -static_cast<long double>(magnitude) : static_cast<long double>(magnitude);
    return text.toDouble();
}

// "0x" or "0X" and at most 16 digits: always fits 64 bits.
unsigned long long hexValue(QString const& text)
{
    // mid(2) drops the prefix. Because ok is null, text that fails to parse gives 0 without any
    // signal.
    return text.mid(2).toULongLong(nullptr, 16);
}

bool isHexText(QString const& text)
{
    return NS_UTLib::RRegExp::isHex(text, 0);
}

bool isDecimalText(QString const& text)
{
    return NS_UTLib::RRegExp::isFloat(text) || NS_UTLib::RRegExp::isIntNormal(text);
}

QVector<unsigned char> zeroBytes()
{
    // Four zero bytes, the storage of an I32 zero, which is the default type.
    return QVector<unsigned char>(4, 0);
}

} // namespace

// ---- holders ----

TFmtVal::TVal::~TVal() = default;

TFmtVal::TFmtVal_val::TFmtVal_val(QVector<unsigned char> const& bytes)
    : m_bytes(bytes)
{
}

// Copies the bytes only; the TVal base is built afresh.
TFmtVal::TFmtVal_val::TFmtVal_val(TFmtVal_val const& other)
    : TVal()
    , m_bytes(other.m_bytes)
{
}

TFmtVal::TFmtVal_val& TFmtVal::TFmtVal_val::operator=(TFmtVal_val const& other)
{
    m_bytes = other.m_bytes;
    return *this;
}

TFmtVal::TFmtVal_val::~TFmtVal_val() = default;

// Tells ~TFmtVal to delete this holder. A holder handed to the TVal constructor that answers false
// stays with whoever made it.
bool TFmtVal::TFmtVal_val::shouldDelOnFmtValDestroyed() const
{
    return true;
}

QVector<unsigned char> TFmtVal::TFmtVal_val::val() const
{
    return m_bytes;
}

void TFmtVal::TFmtVal_val::setVal(QVector<unsigned char> const& bytes)
{
    m_bytes = bytes;
}

// ---- construction ----

const TFmtVal TFmtVal::NUM_VAL_0(I32, 0);
const TFmtVal TFmtVal::NUM_VAL_1(I32, 1);
const TFmtVal TFmtVal::NUM_VAL_1_MINUS(I32, -1);
const TFmtVal TFmtVal::NUM_VAL_PI(F32, 3.141592653L);
const TFmtVal TFmtVal::NUM_VAL_E(F32, 2.718281828L);

// Starts as I32 zero in decimal.
TFmtVal::TFmtVal()
    : m_type(TNumType_I32::getInst())
    , m_format(DEC)
    , m_val(new TFmtVal_val(zeroBytes()))
{
}

// An unknown type code leaves the object I32 and stores the value through I32's conversion.
TFmtVal::TFmtVal(ENumType type, long double value)
    : TFmtVal()
{
    if (TNumType::inst(type))
        initNumType(type, value);
    else
        setValue(value);
}

TFmtVal::TFmtVal(ENumFormat format, long long value)
    : m_type(TNumType_I64::getInst())
    , m_format(format)
    , m_val(new TFmtVal_val(m_type->memory(value)))
{
}

// Adopts the given holder but sets the type to I32 and the format to DEC, whatever bytes the
// holder holds. A null holder gets a fresh zero holder.
TFmtVal::TFmtVal(TVal* holder)
    : m_type(TNumType_I32::getInst())
    , m_format(DEC)
    , m_val(holder ? holder : new TFmtVal_val(zeroBytes()))
{
}

// The copy always gets its own TFmtVal_val, even when the other object uses a different kind of
// holder.
TFmtVal::TFmtVal(TFmtVal const& other)
    : m_type(other.m_type)
    , m_format(other.m_format)
    , m_val(new TFmtVal_val(other.m_val->val()))
{
}

// Keeps this object's holder and writes into it, so a holder it does not own sees the new bytes.
// Those bytes are re-encoded from other.value() through other's type rather than copied raw.
TFmtVal& TFmtVal::operator=(TFmtVal const& other)
{
    if (this != &other) {
        m_type = other.m_type;
        m_format = other.m_format;
        m_val->setVal(other.m_type->memory(other.value()));
    }
    return *this;
}

TFmtVal::~TFmtVal()
{
    // Deletes the holder only when the holder itself says so.
    if (m_val->shouldDelOnFmtValDestroyed())
        delete m_val;
}

// ---- reading ----

ENumType TFmtVal::getNumType() const
{
    return m_type->getNumType();
}

bool TFmtVal::isIntType() const
{
    return m_type->isIntType(nullptr);
}

long double TFmtVal::value() const
{
    const QVector<unsigned char> bytes = m_val->val();
    unsigned char padded[8];
    return m_type->value(static_cast<void const*>(readableBytes(bytes, padded)));
}

long long TFmtVal::value_i64() const
{
    return truncToI64(value());
}

unsigned long long TFmtVal::binary() const
{
    const QVector<unsigned char> bytes = m_val->val();
    unsigned char padded[8];
    return m_type->binary(readableBytes(bytes, padded));
}

bool TFmtVal::isTrueOfBool() const
{
    // Integer types compare the 64-bit value with zero. For floating types any nonzero value and
    // NaN count as true, and -0.0 counts as false.
    if (isIntType())
        return value_i64() != 0;
    const long double v = value();
    return v != 0 || std::isnan(v);
}

QString TFmtVal::getValTextNonFormat() const
{
    return m_type->fmt2Text(value());
}

QString TFmtVal::getValText(ENumFormat format) const
{
    // FORMAT_NONE falls back to this object's own format.
    return getFmtValText(value(), m_type, format == FORMAT_NONE ? m_format : format);
}

QString TFmtVal::getValText() const
{
    return getValText(m_format);
}

// ---- writing ----

void TFmtVal::setValue(long double value)
{
    m_val->setVal(m_type->memory(value));
}

void TFmtVal::setValue(QVector<unsigned char> const& bytes)
{
    // Stores the bytes as given, with no check of their length against the type.
    m_val->setVal(bytes);
}

void TFmtVal::setNumType(TNumType const* type)
{
    if (!type)
        return;
    // Converts the value across the change: it is read with the old type and stored with the new
    // one. A null type is ignored.
    const long double v = value();
    m_type = type;
    setValue(v);
}

void TFmtVal::setNumType(ENumType type)
{
    setNumType(TNumType::inst(type));
}

void TFmtVal::initNumType(ENumType type, long double value)
{
    // Unlike setNumType, the old value is dropped and the given value is stored with the new type.
    // An unknown code changes nothing.
    TNumType const* newType = TNumType::inst(type);
    if (!newType)
        return;
    m_type = newType;
    setValue(value);
}

void TFmtVal::retvValAndType(TFmtVal const& other)
{
    // Takes the type and value from the other object and keeps its own format. retvValAndFormat
    // below does the reverse: it takes the format and stores the value through its own type.
    const long double v = other.value();
    m_type = other.m_type;
    setValue(v);
}

void TFmtVal::retvValAndFormat(TFmtVal const& other)
{
    const long double v = other.value();
    m_format = other.m_format;
    setValue(v);
}

// ---- text input ----

ENumFormat TFmtVal::numFormat(QString const& text)
{
    // Decimal is tested first, so text that matches both patterns counts as DEC.
    if (isDecimalText(text))
        return DEC;
    if (isHexText(text))
        return HEX;
    return FORMAT_NONE;
}

bool TFmtVal::info(QString const& text, long double& value, ENumType& type, ENumFormat& format)
{
    if (NS_UTLib::RRegExp::isFloat(text)) {
        // Floating text goes through toFloat, so "0.1" keeps only float precision even though the
        // result is long double.
        value = text.toFloat();
        type = F32;
        format = DEC;
        return true;
    }
    if (NS_UTLib::RRegExp::isIntNormal(text)) {
        // The smallest type that holds the value wins. "3000000000" becomes N32, while
        // "-3000000000" and "5000000000" become I64.
        const long double x = decimalIntegerValue(text);
        if (x >= INT_MIN && x <= INT_MAX)
            type = I32;
        else if (x >= 0 && x <= UINT_MAX)
            type = N32;
        else
            type = I64;
        // Beyond the signed 64-bit range decimal text saturates.
        value = TNumType::inst(type)->bound(x);
        format = DEC;
        return true;
    }
    if (isHexText(text)) {
        const unsigned long long u = hexValue(text);
        // "0xFFFFFFFF" gives N32; "0x100000000" and longer give I64.
        type = u <= 0xFFFFFFFFull ? N32 : I64;
        // Above 0x7FFFFFFFFFFFFFFF the digits are the two's complement of a negative sint64.
        value = TNumType::inst(type)->convert(u);
        format = HEX;
        return true;
    }
    // When no pattern matches, value and type are left as the caller passed them.
    format = FORMAT_NONE;
    return false;
}

long double TFmtVal::value(QString const& text, bool* ok)
{
    long double v = 0;
    ENumType type = NONE;
    ENumFormat format = FORMAT_NONE;
    const bool parsed = info(text, v, type, format);
    if (ok)
        *ok = parsed;
    // Gives 0 on unparsable text; numType below gives NONE. Check ok to tell that from a real
    // zero.
    return parsed ? v : 0;
}

ENumType TFmtVal::numType(QString const& text, bool* ok)
{
    long double v = 0;
    ENumType type = NONE;
    ENumFormat format = FORMAT_NONE;
    const bool parsed = info(text, v, type, format);
    if (ok)
        *ok = parsed;
    return parsed ? type : NONE;
}

QString TFmtVal::retvInfoFrmText(QString const& text)
{
    long double v = 0;
    ENumType type = NONE;
    ENumFormat format = FORMAT_NONE;
    // On failure the object is unchanged. On success setNumType first converts the old bytes to
    // the new type's width, and setValue then overwrites them with the parsed value.
    if (!info(text, v, type, format))
        return QStringLiteral("[ %1 ]%2").arg(text, tr("is invalid number text!"));
    m_format = format;
    setNumType(type);
    setValue(v);
    return QString();
}

QString TFmtVal::retvInfoFrmTextWithFixType(QString const& text, ENumType type)
{
    TNumType const* fixed = TNumType::inst(type);
    // NONE or an unknown code means no fixed type, so the text chooses its own type.
    if (type == NONE || !fixed)
        return retvInfoFrmText(text);

    long double v = 0;
    ENumFormat format = DEC;
    if (NS_UTLib::RRegExp::isFloat(text)) {
        // Floating text put into an integer type is passed through that type's bound, and the
        // format stays DEC.
        v = fixed->bound(text.toDouble());
    } else if (NS_UTLib::RRegExp::isIntNormal(text)) {
        v = fixed->bound(decimalIntegerValue(text));
    } else if (isHexText(text)) {
        if (!fixed->isIntType(nullptr))
            return tr("you can not define a float value use hex-format!");
        v = fixed->bound(hexValue(text));
        format = HEX;
    } else {
        return tr("value must be decimal(like 23,12.8),hex(like 0x1A23)!");
    }
    m_format = format;
    setNumType(fixed);
    setValue(v);
    return QString();
}

QString TFmtVal::retvInfoFrmTextWithLimitCheck(QString const& text, long long min, long long max)
{
    // A snapshot is taken so that a value out of range can be undone. Parse errors return before
    // anything is changed, so they need no restore. The range check uses value_i64 even for
    // floating types: with range 0 to 100, the text "150" restores the old state and returns "Data
    // must be 0~100!".
    TNumType const* oldType = m_type;
    const ENumFormat oldFormat = m_format;
    const QVector<unsigned char> oldBytes = m_val->val();

    const QString message = retvInfoFrmTextWithFixType(text, getNumType());
    if (!message.isEmpty())
        return message;
    const long long v = value_i64();
    if (v < min || v > max) {
        m_type = oldType;
        m_format = oldFormat;
        m_val->setVal(oldBytes);
        return limitMessage(min, max);
    }
    return QString();
}

QString TFmtVal::getIntValByLimitCheck(long long min, long long max, QString const& text, long long& out)
{
    // Parses into a scratch object, so nothing is changed but out, and that only on success. "1.5"
    // is refused as not an integer, while "0xFF" parses as N32 255.
    TFmtVal parsed;
    const QString message = parsed.retvInfoFrmText(text);
    if (!message.isEmpty())
        return message;
    if (!parsed.isIntType())
        return tr("Data should be int type!");
    const long long v = parsed.value_i64();
    if (v < min || v > max)
        return limitMessage(min, max);
    out = v;
    return QString();
}

QString TFmtVal::retvByteArrayFromText(QVector<unsigned char>& out, QString const& text)
{
    QVector<unsigned char> bytes;
    // Splits on spaces and drops empty parts. Each part must be an integer from 0 to 255, decimal
    // or hex, so "0x1F 200" gives {0x1F, 200}. "256" returns the limit message with out untouched,
    // and blank text gives an empty array and success.
    const QStringList parts = text.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString const& part : parts) {
        long long byte = 0;
        const QString message = getIntValByLimitCheck(0, 255, part, byte);
        if (!message.isEmpty())
            return message;
        bytes << static_cast<unsigned char>(byte);
    }
    out = bytes;
    return QString();
}

QString TFmtVal::retvByteArrayFromText(QByteArray& out, QString const& text)
{
    QVector<unsigned char> bytes;
    const QString message = retvByteArrayFromText(bytes, text);
    // out is written only when every part parsed.
    if (message.isEmpty())
        out = QByteArray(reinterpret_cast<const char*>(bytes.constData()), bytes.size());
    return message;
}

// ---- formatting ----

QString TFmtVal::getNumFormatDescriptor(ENumFormat format)
{
    switch (format) {
    case DEC: return tr("DEC");
    case HEX: return tr("HEX");
    case BIN: return tr("BIN");
    case ASCII: return tr("ASCII");
    case FORMAT_NONE: break;
    }
    return tr("FORMAT_NONE");
}

QString TFmtVal::getFmtValText(long double value, TNumType const* type, ENumFormat format)
{
    // HEX and BIN apply only to integer types; a negative value is shown in 64-bit two's
    // complement, so -1 gives 0xFFFFFFFFFFFFFFFF. Floating values in HEX or BIN fall through to
    // fmt2Text. ASCII gives 'A' for 65 and "NOT CHAR" outside 32 to 126. A null type in DEC gives
    // an empty string.
    const bool integer = type && type->isIntType(nullptr);
    switch (format) {
    case DEC: break;
    case HEX:
        if (integer)
            return QStringLiteral("0x") + QString::number(static_cast<qulonglong>(truncToI64(value)), 16).toUpper();
        break; // no hexadecimal form of floating values
    case BIN:
        if (integer)
            return QStringLiteral("0b") + QString::number(static_cast<qulonglong>(truncToI64(value)), 2);
        break;
    case ASCII:
        if (value >= 32 && value < 127)
            return QStringLiteral("'%1'").arg(QChar(static_cast<ushort>(value)));
        return QCoreApplication::translate(kFactorContext, "NOT CHAR");
    default: return QCoreApplication::translate(kFactorContext, "NOT NUMBER");
    }
    return type ? type->fmt2Text(value) : QString();
}

// ---- type names for users ----

QMap<ENumType, QString> const& TFmtVal::numTypeDescLookup()
{
    // Built once, on the first call. NONE is shown as AUTO.
    static const QMap<ENumType, QString> lookup = [] {
        QMap<ENumType, QString> map;
        for (ENumType type : {I8, N8, I16, N16, I32, N32, I64, F32, F64})
            map.insert(type, TNumType::inst(type)->getText());
        map.insert(NONE, tr("AUTO"));
        return map;
    }();
    return lookup;
}

QMap<int, QString> const& TFmtVal::numTypeDescOrderMappingForUserInput()
{
    // Re-keys the same texts by TNumType::numType2Order, so values() comes out in that order.
    static const QMap<int, QString> byOrder = [] {
        QMap<int, QString> map;
        QMap<ENumType, QString> const& byType = numTypeDescLookup();
        for (auto it = byType.cbegin(); it != byType.cend(); ++it)
            map.insert(TNumType::numType2Order(it.key()), it.value());
        return map;
    }();
    return byOrder;
}

QStringList TFmtVal::_local_init_num_type_user_text_list_()
{
    return numTypeDescOrderMappingForUserInput().values();
}

QStringList const& TFmtVal::numTypeUserTextByTypeOrdered(bool withAuto)
{
    static const QStringList all = _local_init_num_type_user_text_list_();
    // Drops the last entry by order, which assumes NONE has the highest order so that only AUTO is
    // left out.
    static const QStringList valueTypes = all.mid(0, all.size() - 1);
    return withAuto ? all : valueTypes;
}

QString TFmtVal::getNumTypeCcText(ENumType type)
{
    // An unknown type gives an empty string, the default of QMap::value.
    return numTypeDescLookup().value(type);
}

QString TFmtVal::getNumTypeUserDescription(ENumType type)
{
    return numTypeDescLookup().value(type);
}

// ---- XML ----

void TFmtVal::save(NS_UTLib::TXmlWriter& writer, QString const& tag) const
{
    writer.entry(tag);
    writer.setAttr(QStringLiteral("type"), static_cast<int>(getNumType()));
    writer.setAttr(QStringLiteral("format"), static_cast<int>(m_format));
    // The value is saved as the type's raw bit pattern from binary(), not as a number, so it is
    // exact for every type.
    writer.setAttr(QStringLiteral("value"), binary());
    writer.exit();
}

void TFmtVal::load(NS_UTLib::TXmlLoader& loader, QString const& tag)
{
    // A missing tag leaves the object untouched.
    if (!loader.entry(tag, NS_UTLib::TXmlLoader::HINT_SILENT))
        return;
    const QString code = loader.getAttr(QStringLiteral("type"), QStringLiteral("0"));
    bool isNumber = false;
    TNumType const* type = TNumType::inst(static_cast<ENumType>(code.toInt(&isNumber)));
    // An unnumeric or unknown code is reported and the value is kept; exit still runs to balance
    // the successful entry.
    if (!isNumber || !type) {
        reportUnknownType(code);
        loader.exit();
        return;
    }
    setNumType(type);
    // The format code is taken as stored, without a range check.
    m_format = static_cast<ENumFormat>(loader.getAttr(QStringLiteral("format"), QStringLiteral("0")).toInt());
    if (loader.hasValue()) {
        // Documents that kept the value as element text.
        setValue(static_cast<long double>(loader.getValue(QStringLiteral("0")).toDouble()));
    } else {
        // The bits are spread least significant byte first over the type's length, so I16 with
        // 0x1234 gives {0x34, 0x12}. A missing attribute reads as 0. A type that is not a value
        // type stores memory(0) instead.
        const unsigned long long bits = loader.getAttr(QStringLiteral("value"), QString()).toULongLong();
        QVector<unsigned char> bytes;
        if (type->isTypeOfValue()) {
            for (int i = 0; i < type->getByteLength(); ++i)
                bytes << static_cast<unsigned char>(bits >> (8 * i));
        } else {
            bytes = type->memory(0);
        }
        setValue(bytes);
    }
    loader.exit();
}

// ---- data streams ----

QDataStream& operator<<(QDataStream& stream, TFmtVal const& value)
{
    const long double v = value.value();
    const double asDouble = static_cast<double>(v);
    // The layout is qint32 type code, qint32 format, then 64 bits. The double form is used when
    // the value survives a round trip through double, or is NaN. Otherwise, for example an I64 of
    // 2^53+1, the type code carries kExactStreamFlag and binary() is written.
    if (static_cast<long double>(asDouble) == v || std::isnan(v)) {
        // The common form: exact for every type but large sint64 values.
        quint64 bits;
        std::memcpy(&bits, &asDouble, sizeof bits);
        stream << qint32(value.getNumType()) << qint32(value.m_format) << bits;
    } else {
        stream << (qint32(value.getNumType()) | kExactStreamFlag) << qint32(value.m_format) << quint64(value.binary());
    }
    return stream;
}

QDataStream& operator>>(QDataStream& stream, TFmtVal& value)
{
    qint32 code = 0;
    qint32 format = 0;
    quint64 bits = 0;
    stream >> code >> format >> bits;
    // A short or failed read leaves the value untouched.
    if (stream.status() != QDataStream::Ok)
        return stream;

    // Only a positive code can carry the flag, so a negative code is looked up as it stands.
    const bool exact = code > 0 && (code & kExactStreamFlag) != 0;
    const qint32 typeCode = exact ? code & ~kExactStreamFlag : code;
    TNumType const* type = TNumType::inst(static_cast<ENumType>(typeCode));
    if (!type) {
        reportUnknownType(QString::number(typeCode));
        // An unknown type marks the stream as corrupt, so callers reading several values can stop.
        stream.setStatus(QDataStream::ReadCorruptData);
        return stream;
    }
    long double v;
    if (exact) {
        unsigned char bytes[8];
        // Spread least significant byte first; the type reads only as many bytes as its width.
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
        v = type->value(static_cast<void const*>(bytes));
    } else {
        double asDouble;
        std::memcpy(&asDouble, &bits, sizeof asDouble);
        v = asDouble;
    }
    value.setNumType(type);
    value.m_format = static_cast<ENumFormat>(format);
    value.setValue(v);
    return stream;
}

// ---- operators ----

namespace {

// Integer quotient and remainder without the faults of the machine
// instructions: a zero divisor is refused, and the one quotient beyond the
// signed 64-bit range (minimum / -1) wraps like every other integer result.
bool refuseZeroDivisor(long long divisor)
{
    if (divisor != 0)
        return false;
    reportRefusal(tr("Integer division by zero, the result is 0!"));
    return true;
}

long long intQuotient(long long a, long long b)
{
    if (refuseZeroDivisor(b))
        return 0;
    // Negating in unsigned arithmetic avoids the overflow trap: the minimum, -9223372036854775808,
    // becomes 2^63, which casts back to the minimum.
    if (b == -1)
        return static_cast<long long>(0ull - static_cast<unsigned long long>(a));
    return a / b;
}

} // namespace

// The arithmetic operators return a bare long double; the type and format of their operands are
// not carried over.
long double operator+(TFmtVal const& a, TFmtVal const& b)
{
    return a.value() + b.value();
}
long double operator+(long double a, TFmtVal const& b)
{
    return a + b.value();
}
long double operator+(TFmtVal const& a, long double b)
{
    return a.value() + b;
}
long double operator-(TFmtVal const& a, TFmtVal const& b)
{
    return a.value() - b.value();
}
long double operator-(long double a, TFmtVal const& b)
{
    return a - b.value();
}
long double operator-(TFmtVal const& a, long double b)
{
    return a.value() - b;
}
long double operator*(TFmtVal const& a, TFmtVal const& b)
{
    return a.value() * b.value();
}
long double operator*(long double a, TFmtVal const& b)
{
    return a * b.value();
}
long double operator*(TFmtVal const& a, long double b)
{
    return a.value() * b;
}

long double operator/(TFmtVal const& a, TFmtVal const& b)
{
    // Integer division happens only when both sides are integer types, and it truncates toward
    // zero: 7/2 gives 3 and -7/2 gives -3. Anything else is long double division, where a zero
    // divisor gives infinity or NaN and is not refused.
    if (!a.isIntType() || !b.isIntType())
        return a.value() / b.value();
    const long long dividend = a.value_i64();
    const long long divisor = b.value_i64();
    if (refuseZeroDivisor(divisor))
        return 0;
    // This differs from intQuotient, which wraps the minimum, whereas here it becomes
    // +9223372036854775808.
    if (divisor == -1)
        return -static_cast<long double>(dividend); // exact, even for the minimum
    return dividend / divisor;
}

long double operator/(long double a, TFmtVal const& b)
{
    return a / b.value();
}
long double operator/(TFmtVal const& a, long double b)
{
    return a.value() / b;
}
// The long long overloads always divide as integers, whatever type b holds.
long long operator/(long long a, TFmtVal const& b)
{
    return intQuotient(a, b.value_i64());
}
long long operator/(TFmtVal const& a, long long b)
{
    return intQuotient(a.value_i64(), b);
}

long double operator%(TFmtVal const& a, TFmtVal const& b)
{
    // Always integer, whatever the types. The sign follows the dividend, so -7 % 3 gives -1. A
    // divisor of -1 always leaves remainder 0, which is returned directly.
    const long long divisor = b.value_i64();
    if (refuseZeroDivisor(divisor))
        return 0;
    if (divisor == -1)
        return 0;
    return a.value_i64() % divisor;
}

bool operator>(TFmtVal const& a, TFmtVal const& b)
{
    // The comparisons work on long double values, so any comparison with NaN is false.
    return a.value() > b.value();
}
bool operator>=(TFmtVal const& a, TFmtVal const& b)
{
    return a.value() >= b.value();
}
bool operator<(TFmtVal const& a, TFmtVal const& b)
{
    return a.value() < b.value();
}
bool operator<=(TFmtVal const& a, TFmtVal const& b)
{
    return a.value() <= b.value();
}

bool operator==(TFmtVal const& a, TFmtVal const& b)
{
    // Two integer types compare as 64-bit integers; any floating side makes the comparison use
    // long double.
    if (a.isIntType() && b.isIntType())
        return a.value_i64() == b.value_i64();
    return a.value() == b.value();
}

bool operator!=(TFmtVal const& a, TFmtVal const& b)
{
    return !(a == b);
}

bool operator&&(TFmtVal const& a, TFmtVal const& b)
{
    // Unlike isTrueOfBool, a floating value is judged by its value_i64 result, not by value()
    // itself.
    return a.value_i64() != 0 && b.value_i64() != 0;
}
bool operator&&(long long a, TFmtVal const& b)
{
    return a != 0 && b.value_i64() != 0;
}
bool operator&&(TFmtVal const& a, long long b)
{
    // The plain operand is tested first and short-circuits the read of the TFmtVal.
    return b != 0 && a.value_i64() != 0;
}
bool operator||(TFmtVal const& a, TFmtVal const& b)
{
    return a.value_i64() != 0 || b.value_i64() != 0;
}
bool operator||(long long a, TFmtVal const& b)
{
    return a != 0 || b.value_i64() != 0;
}
bool operator||(TFmtVal const& a, long long b)
{
    return b != 0 || a.value_i64() != 0;
}
bool operator!(TFmtVal const& a)
{
    return a.value_i64() == 0;
}

long long operator&(TFmtVal const& a, TFmtVal const& b)
{
    return a.value_i64() & b.value_i64();
}
long long operator&(long long a, TFmtVal const& b)
{
    return a & b.value_i64();
}
long long operator&(TFmtVal const& a, long long b)
{
    return a.value_i64() & b;
}
long long operator|(TFmtVal const& a, TFmtVal const& b)
{
    return a.value_i64() | b.value_i64();
}
long long operator|(long long a, TFmtVal const& b)
{
    return a | b.value_i64();
}
long long operator|(TFmtVal const& a, long long b)
{
    return a.value_i64() | b;
}
long long operator^(TFmtVal const& a, TFmtVal const& b)
{
    return a.value_i64() ^ b.value_i64();
}
long long operator^(long long a, TFmtVal const& b)
{
    return a ^ b.value_i64();
}
long long operator^(TFmtVal const& a, long long b)
{
    return a.value_i64() ^ b;
}

long long operator<<(TFmtVal const& a, TFmtVal const& b)
{
    // The count is masked to 0 to 63, so a shift by 65 shifts by 1. The left shift runs on
    // unsigned bits, so 1 << 63 gives the minimum instead of overflowing a signed value.
    return static_cast<long long>(static_cast<unsigned long long>(a.value_i64()) << (b.value_i64() & 63));
}

long long operator>>(TFmtVal const& a, TFmtVal const& b)
{
    return a.value_i64() >> (b.value_i64() & 63);
}

long long operator~(TFmtVal const& a)
{
    return ~a.value_i64();
}

} // namespace NS_GvxClass
