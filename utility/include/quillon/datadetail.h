#pragma once

// The signal model: one signal is a bit field inside a payload with a byte
// order, a number type, a factor and an offset. IDataDetail carries the whole
// codec on top of a handful of abstract getters, so concrete signals only
// store their fields; every operation reads the field through the virtual
// getters, and a signal that forces a getter (a float signal's length, say)
// changes what the codec sees.

#include <quillon/bitfield.h>
#include <quillon/numtype.h>
#include <quillon/quillon_global.h>

#include <QByteArray>
#include <QString>
#include <QVector>

namespace NS_UTLib {

class TXmlLoader;
class TXmlWriter;

// Stored as numbers in every signal's XML.
enum EByteOrder : int {
    EBO_LSB = 0, // little-endian
    EBO_MSB = 1, // big-endian
};

enum EDataDetailType : int {
    DDT_NORMAL = 0,
    DDT_SWITCH = 1, // multiplexer signal
    DDT_TARGET = 2, // multiplexed signal
};

// How the bits of a field continue from byte to byte. Two stateless
// singletons, created on first use.
class QUILLON_EXPORT TByteOrder
{
public:
    // Absolute bit index (byte x 8 + bit) of the field bit k bits above the
    // given bit of the given byte.
    virtual int getAbsPos(int byte, int bit, int k) const = 0;
    virtual int getByteOrder() const = 0;
    // Step of the byte position when a bit position moves below 0.
    virtual int getPlusByteWhenBitPosLessThanZero() const = 0;
    // Step of the byte position when a bit position moves above 7.
    virtual int getPlusByteWhenBitPosMoreThanEight() const = 0;
    virtual ~TByteOrder();

protected:
    TByteOrder() = default;
    TByteOrder(TByteOrder const&) = delete;
    TByteOrder& operator=(TByteOrder const&) = delete;
};

class QUILLON_EXPORT TByteOrder_lsb final : public TByteOrder
{
public:
    static TByteOrder_lsb* getInst();
    int getAbsPos(int byte, int bit, int k) const override;
    int getByteOrder() const override;
    int getPlusByteWhenBitPosLessThanZero() const override;
    int getPlusByteWhenBitPosMoreThanEight() const override;

private:
    TByteOrder_lsb() = default;
};

class QUILLON_EXPORT TByteOrder_msb final : public TByteOrder
{
public:
    static TByteOrder_msb* getInst();
    int getAbsPos(int byte, int bit, int k) const override;
    int getByteOrder() const override;
    int getPlusByteWhenBitPosLessThanZero() const override;
    int getPlusByteWhenBitPosMoreThanEight() const override;

private:
    TByteOrder_msb() = default;
};

class QUILLON_EXPORT IDataDetail
{
public:
    virtual ~IDataDetail();

    // Derived classes call these bodies: they write and read the empty
    // marker element "i_data_detail".
    virtual void save(TXmlWriter& writer) const = 0;
    virtual void load(TXmlLoader& loader) = 0;

    virtual double getLsb() const = 0; // the factor
    virtual double getOffset() const = 0;
    virtual int getLen() const = 0;
    virtual int getBytePos() const = 0;
    virtual int getBitPos() const = 0;
    virtual QString getName() const = 0;
    virtual QString getUnit() const = 0;
    virtual QString getComment() const = 0;
    // The range in which users expect the value; the codec ignores it.
    virtual double getMinActivity() const = 0;
    virtual double getMaxActivity() const = 0;

    virtual void setDataDetailType(EDataDetailType type);
    virtual void setByteOrder(EByteOrder order);

    // Encodes a physical value into the payload; integer fields are clamped
    // to the encodable range. The payload is never resized: a field that does
    // not fit leaves it unchanged.
    virtual void fill(QVector<unsigned char>& payload, double value) const;
    virtual void fill(QByteArray& payload, double value) const;
    // The physical value of the field; 0.0 when it does not fit.
    virtual double value(QVector<unsigned char> const& payload) const;
    virtual double value(QByteArray const& payload) const;
    // The field's bits unscaled and without sign extension.
    virtual unsigned long long rawval(QVector<unsigned char> const& payload) const;
    virtual unsigned long long rawval(QByteArray const& payload) const;

    // byte position x 10000 + bit position.
    virtual int getKeyOfIdentifier() const;
    virtual EByteOrder getByteOrder() const;
    virtual EDataDetailType getDataDetailType() const;
    // The numeric type the value is shown as.
    virtual NS_GvxClass::ENumType getNumType() const;
    virtual int getLenBytes() const;
    virtual int getLenNull() const;
    virtual QString getDispText(QVector<unsigned char> const& payload) const;
    virtual QString getDispText(QByteArray const& payload) const;
    virtual EBsNumType getBsNumType() const;
    // The physical range the field can encode. With a negative factor the
    // maximum lies below the minimum.
    virtual double getMax() const;
    virtual double getMin() const;

    virtual void setBytePos(int bytePos) = 0;
    virtual void setBitPos(int bitPos) = 0;
    virtual void setLen(int len) = 0;
    virtual void setLsb(double factor) = 0;
    virtual void setOffset(double offset) = 0;
    virtual void setName(QString const& name) = 0;
    virtual void setUnit(QString const& unit) = 0;
    virtual void setComment(QString const& comment) = 0;
    virtual void setBsNumType(EBsNumType type);
    virtual void setMinActivity(double value) = 0;
    virtual void setMaxActivity(double value) = 0;

    // Whether the field fits a payload of `total` bytes (big-endian fields
    // are only checked at their top).
    bool isTtlLenValid(int total) const;
    // The lowest byte index the field covers.
    int getLowBytePos() const;
    int getOverallBitPos() const;

    // Translated names.
    static QString textOfByteOrder(EByteOrder order);
    static QString textOfBsNumType(EBsNumType type);
    static int lenNull(int bitPos, int len);
    static int lenByte(int bitPos, int len);

protected:
    IDataDetail() = default;
    IDataDetail(IDataDetail const&) = default;
    IDataDetail& operator=(IDataDetail const&) = default;

private:
    double decode(unsigned char const* data, int size) const;
    void encode(unsigned char* data, int size, double value) const;
    unsigned long long raw(unsigned char const* data, int size) const;
};

} // namespace NS_UTLib
