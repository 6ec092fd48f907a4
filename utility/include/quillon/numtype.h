#pragma once

// Machine number types: byte form, range, clamping, wrapping and decimal
// text of the ten numeric types that signals, value displays and formatted
// numbers share. Each type is one stateless instance; values cross this
// interface as long double, whose 64-bit mantissa holds every 64-bit
// integer exactly.

#include <quillon/quillon_global.h>

#include <QString>
#include <QVector>

#include <limits>

static_assert(std::numeric_limits<long double>::digits >= 64,
              "numeric values need a long double that holds every 64-bit integer");

namespace NS_GvxClass {

// Stored as a 32-bit signed number in files; codes outside the list name no type.
enum ENumType : int {
    I32 = 0,
    N32 = 1,
    F32 = 2,
    I8 = 3,
    N8 = 4,
    I64 = 5,
    F64 = 6,
    I16 = 7,
    N16 = 8,
    NONE = 100,
};

class QUILLON_EXPORT TNumType
{
public:
    virtual ENumType getNumType() const = 0;
    // The value this type would hold for x.
    virtual long double convert(long double x) const = 0;
    virtual QString getText() const = 0;
    // True for integer types; `isSigned` (when given) tells whether the type is signed.
    virtual bool isIntType(bool* isSigned) const = 0;
    virtual QString fmt2Text(long double x) const = 0;
    // x clamped to the type's range (fraction kept).
    virtual long double bound(long double x) const = 0;
    virtual bool isTypeOfValue() const;
    bool sameAs(TNumType const* other) const;
    virtual int getByteLength() const = 0;
    // Byte form, least significant byte first.
    virtual QVector<unsigned char> memory(long double x) const = 0;
    virtual void fill(void* target, long double x) const = 0;
    // The caller supplies at least getByteLength() bytes.
    virtual long double value(QVector<unsigned char> const& bytes) const = 0;
    virtual long double value(void const* bytes) const = 0;
    virtual unsigned long long binary(QVector<unsigned char> const& bytes) const = 0;
    virtual unsigned long long binary(unsigned char const* bytes) const = 0;
    virtual bool isInlimit(long double x) const = 0;
    virtual ~TNumType();

    // Null for a code that names no type.
    static TNumType* inst(ENumType code);
    // The pointer only selects the type; it is never read.
    static TNumType* inst(signed char const*);
    static TNumType* inst(unsigned char const*);
    static TNumType* inst(short const*);
    static TNumType* inst(unsigned short const*);
    static TNumType* inst(int const*);
    static TNumType* inst(unsigned int const*);
    static TNumType* inst(float const*);
    static TNumType* inst(long long const*);
    static TNumType* inst(double const*);
    static TNumType* numTypeOfPointer();

    // Position in the order types are offered to users (sint8 .. f64, then none).
    static int numType2Order(ENumType code);
    static ENumType order2NumType(int order);

    // Type of a computed result: sint64 for two integers, else f64.
    static TNumType* mixedTypeWithCal(TNumType const* a, TNumType const* b);
    // Smallest type holding every value of both operands.
    static TNumType* mixedTypeNoneCal(TNumType const* a, TNumType const* b);

protected:
    TNumType() = default;
    TNumType(TNumType const&) = delete;
    TNumType& operator=(TNumType const&) = delete;
};

#define QUILLON_NUMTYPE_OVERRIDES(ClassName)                                                                           \
public:                                                                                                                \
    static ClassName* getInst();                                                                                       \
    ENumType getNumType() const override;                                                                              \
    long double convert(long double x) const override;                                                                 \
    QString getText() const override;                                                                                  \
    bool isIntType(bool* isSigned) const override;                                                                     \
    QString fmt2Text(long double x) const override;                                                                    \
    long double bound(long double x) const override;                                                                   \
    int getByteLength() const override;                                                                                \
    QVector<unsigned char> memory(long double x) const override;                                                       \
    void fill(void* target, long double x) const override;                                                             \
    long double value(QVector<unsigned char> const& bytes) const override;                                             \
    long double value(void const* bytes) const override;                                                               \
    unsigned long long binary(QVector<unsigned char> const& bytes) const override;                                     \
    unsigned long long binary(unsigned char const* bytes) const override;                                              \
    bool isInlimit(long double x) const override;                                                                      \
                                                                                                                       \
private:                                                                                                               \
    ClassName() = default;

class QUILLON_EXPORT TNumType_I8 final : public TNumType
{
    QUILLON_NUMTYPE_OVERRIDES(TNumType_I8)
};
class QUILLON_EXPORT TNumType_N8 final : public TNumType
{
    QUILLON_NUMTYPE_OVERRIDES(TNumType_N8)
};
class QUILLON_EXPORT TNumType_I16 final : public TNumType
{
    QUILLON_NUMTYPE_OVERRIDES(TNumType_I16)
};
class QUILLON_EXPORT TNumType_N16 final : public TNumType
{
    QUILLON_NUMTYPE_OVERRIDES(TNumType_N16)
};
class QUILLON_EXPORT TNumType_I32 final : public TNumType
{
    QUILLON_NUMTYPE_OVERRIDES(TNumType_I32)
};
class QUILLON_EXPORT TNumType_N32 final : public TNumType
{
    QUILLON_NUMTYPE_OVERRIDES(TNumType_N32)
};
class QUILLON_EXPORT TNumType_I64 final : public TNumType
{
    QUILLON_NUMTYPE_OVERRIDES(TNumType_I64)
};
class QUILLON_EXPORT TNumType_F32 final : public TNumType
{
    QUILLON_NUMTYPE_OVERRIDES(TNumType_F32)
};
class QUILLON_EXPORT TNumType_F64 final : public TNumType
{
    QUILLON_NUMTYPE_OVERRIDES(TNumType_F64)
};

// No value at all: shown to users as automatic type choice.
class QUILLON_EXPORT TNumType_NONE final : public TNumType
{
    QUILLON_NUMTYPE_OVERRIDES(TNumType_NONE)

public:
    bool isTypeOfValue() const override;
};

#undef QUILLON_NUMTYPE_OVERRIDES

} // namespace NS_GvxClass
