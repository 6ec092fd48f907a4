/*
 * Describes each fixed numeric storage type (8 to 64-bit integers, 32 and 64-bit floats, and a
 * valueless void type) as a TNumType subclass with a single instance, whose methods forward to a
 * stateless ops struct: IntOps for integers, FloatOps for IEEE floats and NoneOps for void. Values
 * travel as long double; the ops narrow them to the type (wrapping integers, rounding floats),
 * format them, and encode or decode them as little-endian bytes whatever the host byte order.
 * Instances are reached through inst, by code or by pointer type. The rest maps codes to a
 * user-facing order and picks a common type for two operands, with or without arithmetic.
 */
#include <quillon/numtype.h>

#include <quillon/conversions.h>

#include "numeric_p.h"

#include <cstring>
#include <type_traits>

namespace NS_GvxClass {

namespace {

// Assembles count bytes with bytes[0] as the least significant: {0x34, 0x12} with count 2 gives
// 0x12 first, then 0x1234. A count above 8 would shift the high bytes out; a count of 0 gives 0.
unsigned long long readLittleEndian(unsigned char const* bytes, int count)
{
    unsigned long long bits = 0;
    for (int i = count - 1; i >= 0; --i)
        bits = (bits << 8) | bytes[i];
    return bits;
}

// Stores the low count bytes of bits, least significant first, so 0x1234 with count 2 gives {0x34,
// 0x12}; higher bytes of bits are dropped.
void writeLittleEndian(unsigned char* bytes, int count, unsigned long long bits)
{
    for (int i = 0; i < count; ++i) {
        bytes[i] = static_cast<unsigned char>(bits);
        bits >>= 8;
    }
}

// The behaviour of one type, as static members; the exported classes only
// forward to these.
template <typename T>
struct IntOps
{
    using Unsigned = std::make_unsigned_t<T>;
    // kBytes is the encoded width that getByteLength reports and that encode and decode touch;
    // kMemoryBytes is the size of the vector memory() returns. The two differ only in NoneOps.
    static constexpr int kBytes = sizeof(T);
    static constexpr int kMemoryBytes = sizeof(T);
    static constexpr bool kSigned = std::is_signed<T>::value;
    // The limits are held as long double, so bound and isInlimit compare in the argument's own
    // type.
    static constexpr long double kMin = std::numeric_limits<T>::min();
    static constexpr long double kMax = std::numeric_limits<T>::max();

    // Keeps the low bytes of the truncated integer.
    static T wrap(long double x) { return static_cast<T>(static_cast<Unsigned>(truncToI64(x))); }

    static bool isInt() { return true; }
    // Narrowing wraps rather than clamps: for signed char, 200 truncates to 200, becomes unsigned
    // char 200 and reads back as -56; -1.7 becomes -1, which for unsigned char reads as 255.
    static long double convert(long double x) { return wrap(x); }
    // Formats the wrapped value through the 64-bit signed or unsigned overload of QString::number,
    // so unsigned values never print as negative.
    static QString fmt2Text(long double x)
    {
        if (kSigned)
            return QString::number(static_cast<qlonglong>(wrap(x)));
        return QString::number(static_cast<qulonglong>(wrap(x)));
    }
    // Clamps to the type's range. NaN fails both comparisons and yields kMin; a value equal to
    // kMin also falls through to kMin, which is the same number.
    static long double bound(long double x)
    {
        if (x > kMax)
            return kMax;
        if (x > kMin)
            return x;
        return kMin;
    }
    // Inclusive at both ends; NaN compares false and is out of limit.
    static bool isInlimit(long double x) { return kMin <= x && x <= kMax; }
    // Writes exactly kBytes bytes of the wrapped value, so the caller's buffer must hold that
    // many.
    static void encode(unsigned char* bytes, long double x)
    {
        writeLittleEndian(bytes, kBytes, static_cast<Unsigned>(wrap(x)));
    }
    static void fill(unsigned char* bytes, long double x) { encode(bytes, x); }
    // Reading through Unsigned and then T restores the sign: for a 16-bit signed type, {0xFF,
    // 0xFF} reads 0xFFFF, becomes 65535 and then -1. The buffer must hold kBytes bytes.
    static long double decode(unsigned char const* bytes)
    {
        return static_cast<T>(static_cast<Unsigned>(readLittleEndian(bytes, kBytes)));
    }
    // The raw bits without sign extension: the same {0xFF, 0xFF} gives 65535.
    static unsigned long long binary(unsigned char const* bytes) { return readLittleEndian(bytes, kBytes); }
};

// Float is the IEEE value type and Bits the unsigned integer of the same width that carries its
// bit pattern through the little-endian byte helpers.
template <typename Float, typename Bits>
struct FloatOps
{
    static_assert(sizeof(Float) == sizeof(Bits), "IEEE 754 layout expected");
    static constexpr int kBytes = sizeof(Float);
    static constexpr int kMemoryBytes = sizeof(Float);
    // kSigned stays false, and isIntType only reports it alongside a false result.
    static constexpr bool kSigned = false;

    static bool isInt() { return false; }
    // For F64 the value is not rounded to double here, but fmt2Text and encode still narrow it to
    // double when they use it.
    static long double convert(long double x)
    {
        // Single precision rounds; double precision keeps the argument.
        return sizeof(Float) == sizeof(float) ? static_cast<float>(x) : x;
    }
    // Formatting goes through double even for long double input, so precision beyond double is not
    // printed.
    static QString fmt2Text(long double x) { return NS_UTLib::double2Text(static_cast<double>(x), -1); }
    // Floats are never clamped, and isInlimit accepts every value, NaN and infinities included.
    static long double bound(long double x) { return x; }
    static bool isInlimit(long double) { return true; }
    static void encode(unsigned char* bytes, long double x)
    {
        // The value is narrowed to Float first; its bit pattern is then copied with memcpy rather
        // than a pointer cast and written low byte first, so the bytes do not depend on host byte
        // order.
        const Float value = static_cast<Float>(x);
        Bits bits;
        std::memcpy(&bits, &value, sizeof bits);
        writeLittleEndian(bytes, kBytes, bits);
    }
    static void fill(unsigned char* bytes, long double x) { encode(bytes, x); }
    static long double decode(unsigned char const* bytes)
    {
        // Reverses encode: the bytes rebuild the bit pattern, which memcpy reinterprets as Float
        // before it widens to long double.
        const Bits bits = static_cast<Bits>(readLittleEndian(bytes, kBytes));
        Float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // The raw IEEE bit pattern, for example 0x3F800000 for 1.0f.
    static unsigned long long binary(unsigned char const* bytes) { return readLittleEndian(bytes, kBytes); }
};

using F32Ops = FloatOps<float, quint32>;
using F64Ops = FloatOps<double, quint64>;

// No value: reads as 0 and stores four zero bytes.
struct NoneOps
{
    // getByteLength reports 1 for the void type, while memory() returns kMemoryBytes, that is
    // four, zero bytes.
    static constexpr int kBytes = 1;
    static constexpr int kMemoryBytes = 4;
    static constexpr bool kSigned = false;

    static bool isInt() { return false; }
    // Still rounds to float precision even though the type holds no value.
    static long double convert(long double x) { return static_cast<float>(x); }
    static QString fmt2Text(long double) { return QString(); }
    static long double bound(long double x) { return x; }
    // No value is within limits for the void type.
    static bool isInlimit(long double) { return false; }
    // Clears kMemoryBytes bytes, so the vector from memory() comes back as four zeros.
    static void encode(unsigned char* bytes, long double) { std::memset(bytes, 0, kMemoryBytes); }
    // Unlike encode, fill leaves the target untouched.
    static void fill(unsigned char*, long double) {}
    // Every read of a void value gives 0, whatever the bytes.
    static long double decode(unsigned char const*) { return 0; }
    static unsigned long long binary(unsigned char const*) { return 0; }
};

} // namespace

TNumType::~TNumType() = default;

// Returns true unless overridden; TNumType_NONE overrides it to return false.
bool TNumType::isTypeOfValue() const
{
    return true;
}

// Types match by code, not by address; a null other never matches.
bool TNumType::sameAs(TNumType const* other) const
{
    return other && other->getNumType() == getNumType();
}

// Defines every member of one concrete type by forwarding to Ops. getInst returns a function-local
// static, so each class has one instance, built on first use. memory sizes its vector by
// kMemoryBytes before encoding into it. Both value overloads and both binary overloads read from
// the start of the given buffer, which must hold at least kBytes bytes. isIntType writes the
// signedness only when it is given a non-null pointer.
#define QUILLON_DEFINE_NUMTYPE(ClassName, Ops, code, name)                                                             \
    ClassName* ClassName::getInst()                                                                                    \
    {                                                                                                                  \
        static ClassName instance;                                                                                     \
        return &instance;                                                                                              \
    }                                                                                                                  \
    ENumType ClassName::getNumType() const                                                                             \
    {                                                                                                                  \
        return code;                                                                                                   \
    }                                                                                                                  \
    long double ClassName::convert(long double x) const                                                                \
    {                                                                                                                  \
        return Ops::convert(x);                                                                                        \
    }                                                                                                                  \
    QString ClassName::getText() const                                                                                 \
    {                                                                                                                  \
        return QStringLiteral(name);                                                                                   \
    }                                                                                                                  \
    bool ClassName::isIntType(bool* isSigned) const                                                                    \
    {                                                                                                                  \
        if (isSigned)                                                                                                  \
            *isSigned = Ops::kSigned;                                                                                  \
        return Ops::isInt();                                                                                           \
    }                                                                                                                  \
    QString ClassName::fmt2Text(long double x) const                                                                   \
    {                                                                                                                  \
        return Ops::fmt2Text(x);                                                                                       \
    }                                                                                                                  \
    long double ClassName::bound(long double x) const                                                                  \
    {                                                                                                                  \
        return Ops::bound(x);                                                                                          \
    }                                                                                                                  \
    int ClassName::getByteLength() const                                                                               \
    {                                                                                                                  \
        return Ops::kBytes;                                                                                            \
    }                                                                                                                  \
    QVector<unsigned char> ClassName::memory(long double x) const                                                      \
    {                                                                                                                  \
        QVector<unsigned char> bytes(Ops::kMemoryBytes);                                                               \
        Ops::encode(bytes.data(), x);                                                                                  \
        return bytes;                                                                                                  \
    }                                                                                                                  \
    void ClassName::fill(void* target, long double x) const                                                            \
    {                                                                                                                  \
        Ops::fill(static_cast<unsigned char*>(target), x);                                                             \
    }                                                                                                                  \
    long double ClassName::value(QVector<unsigned char> const& bytes) const                                            \
    {                                                                                                                  \
        return Ops::decode(bytes.constData());                                                                         \
    }                                                                                                                  \
    long double ClassName::value(void const* bytes) const                                                              \
    {                                                                                                                  \
        return Ops::decode(static_cast<unsigned char const*>(bytes));                                                  \
    }                                                                                                                  \
    unsigned long long ClassName::binary(QVector<unsigned char> const& bytes) const                                    \
    {                                                                                                                  \
        return Ops::binary(bytes.constData());                                                                         \
    }                                                                                                                  \
    unsigned long long ClassName::binary(unsigned char const* bytes) const                                             \
    {                                                                                                                  \
        return Ops::binary(bytes);                                                                                     \
    }                                                                                                                  \
    bool ClassName::isInlimit(long double x) const                                                                     \
    {                                                                                                                  \
        return Ops::isInlimit(x);                                                                                      \
    }

// Each line binds a class to its ops struct, its ENumType code and the name that getText returns.
QUILLON_DEFINE_NUMTYPE(TNumType_I8, IntOps<signed char>, I8, "sint8")
QUILLON_DEFINE_NUMTYPE(TNumType_N8, IntOps<unsigned char>, N8, "uint8")
QUILLON_DEFINE_NUMTYPE(TNumType_I16, IntOps<short>, I16, "sint16")
QUILLON_DEFINE_NUMTYPE(TNumType_N16, IntOps<unsigned short>, N16, "uint16")
QUILLON_DEFINE_NUMTYPE(TNumType_I32, IntOps<int>, I32, "sint32")
QUILLON_DEFINE_NUMTYPE(TNumType_N32, IntOps<unsigned int>, N32, "uint32")
QUILLON_DEFINE_NUMTYPE(TNumType_I64, IntOps<long long>, I64, "sint64")
QUILLON_DEFINE_NUMTYPE(TNumType_F32, F32Ops, F32, "f32")
QUILLON_DEFINE_NUMTYPE(TNumType_F64, F64Ops, F64, "f64")
QUILLON_DEFINE_NUMTYPE(TNumType_NONE, NoneOps, NONE, "void")

#undef QUILLON_DEFINE_NUMTYPE

bool TNumType_NONE::isTypeOfValue() const
{
    return false;
}

// Maps a code to its instance. A value outside the listed codes falls out of the switch and gets
// nullptr, so a caller passing an unchecked code must test the result.
TNumType* TNumType::inst(ENumType code)
{
    switch (code) {
    case I32: return TNumType_I32::getInst();
    case N32: return TNumType_N32::getInst();
    case F32: return TNumType_F32::getInst();
    case I8: return TNumType_I8::getInst();
    case N8: return TNumType_N8::getInst();
    case I64: return TNumType_I64::getInst();
    case F64: return TNumType_F64::getInst();
    case I16: return TNumType_I16::getInst();
    case N16: return TNumType_N16::getInst();
    case NONE: return TNumType_NONE::getInst();
    }
    return nullptr;
}

// The pointer only selects the overload by its pointee type and is never read, so a null pointer
// works: inst(static_cast<short const*>(nullptr)) gives the sint16 type.
TNumType* TNumType::inst(signed char const*)
{
    return TNumType_I8::getInst();
}
TNumType* TNumType::inst(unsigned char const*)
{
    return TNumType_N8::getInst();
}
TNumType* TNumType::inst(short const*)
{
    return TNumType_I16::getInst();
}
TNumType* TNumType::inst(unsigned short const*)
{
    return TNumType_N16::getInst();
}
TNumType* TNumType::inst(int const*)
{
    return TNumType_I32::getInst();
}
TNumType* TNumType::inst(unsigned int const*)
{
    return TNumType_N32::getInst();
}
TNumType* TNumType::inst(float const*)
{
    return TNumType_F32::getInst();
}
TNumType* TNumType::inst(long long const*)
{
    return TNumType_I64::getInst();
}
TNumType* TNumType::inst(double const*)
{
    return TNumType_F64::getInst();
}

// Pointers are described by the unsigned 32-bit type.
TNumType* TNumType::numTypeOfPointer()
{
    return TNumType_N32::getInst();
}

namespace {

// Codes in the order types are offered to users.
const ENumType kUserOrder[] = {I8, N8, I16, N16, I32, N32, I64, F32, F64};
// kValueTypeCount is the number of entries in kUserOrder; kNoneOrder is the position just past
// them, used for NONE and for any code not listed.
constexpr int kValueTypeCount = 9;
constexpr int kNoneOrder = 9;

} // namespace

// Linear search of kUserOrder: I32 gives 4, while NONE or an unlisted code gives 9.
int TNumType::numType2Order(ENumType code)
{
    for (int order = 0; order < kValueTypeCount; ++order)
        if (kUserOrder[order] == code)
            return order;
    return kNoneOrder;
}

ENumType TNumType::order2NumType(int order)
{
    // The unsigned cast also rejects negatives: -1 becomes a huge unsigned value and falls through
    // to NONE, as does any order of 9 or more.
    if (static_cast<unsigned>(order) < static_cast<unsigned>(kValueTypeCount))
        return kUserOrder[order];
    return NONE;
}

// Arithmetic widens to the largest type of its kind: two integer types give sint64, and anything
// else, the void type included, gives f64. Both arguments must be non-null.
TNumType* TNumType::mixedTypeWithCal(TNumType const* a, TNumType const* b)
{
    if (a->isIntType(nullptr) && b->isIntType(nullptr))
        return TNumType_I64::getInst();
    return TNumType_F64::getInst();
}

// Picks a common type for two operands without arithmetic, from a table indexed by each operand's
// user order; a and b must be non-null.
TNumType* TNumType::mixedTypeNoneCal(TNumType const* a, TNumType const* b)
{
    // Rows and columns in user order.
    static const ENumType kTable[kValueTypeCount][kValueTypeCount] = {
        /* sint8  */ {I8, I16, I16, I32, I32, I64, I64, F32, F64},
        /* uint8  */ {I16, N8, I16, N16, I32, N32, I64, F32, F64},
        /* sint16 */ {I16, I16, I16, I32, I32, I64, I64, F32, F64},
        /* uint16 */ {I32, N16, I32, N16, I32, N32, I64, F32, F64},
        /* sint32 */ {I32, I32, I32, I32, I32, I64, I64, F64, F64},
        /* uint32 */ {I64, N32, I64, N32, I64, N32, I64, F64, F64},
        /* sint64 */ {I64, I64, I64, I64, I64, I64, I64, F64, F64},
        /* f32    */ {F32, F32, F32, F32, F64, F64, F64, F32, F64},
        /* f64    */ {F64, F64, F64, F64, F64, F64, F64, F64, F64},
    };
    const ENumType codeA = a->getNumType();
    const ENumType codeB = b->getNumType();
    // For example, uint8 with sint8 reads row 1, column 0 and gives sint16; sint32 with f32 reads
    // row 4, column 7 and gives f64.
    const int rowA = numType2Order(codeA);
    const int rowB = numType2Order(codeB);
    // A code outside the user order that is not NONE counts as unknown and forces f64 before the
    // table is read, since its order of 9 would index past the table.
    const bool unknownA = rowA == kNoneOrder && codeA != NONE;
    const bool unknownB = rowB == kNoneOrder && codeB != NONE;
    if (unknownA || unknownB)
        return TNumType_F64::getInst();
    // The void type yields to the other operand; two void operands give the void type.
    if (codeA == NONE)
        return inst(codeB);
    if (codeB == NONE)
        return inst(codeA);
    return inst(kTable[rowA][rowB]);
}

} // namespace NS_GvxClass
