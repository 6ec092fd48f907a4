/*
 * Gives tests two ways to describe a signal that code under test reads through the same getter
 * interface. TTestSignal returns exactly what it was given, and drops unit, comment and activity
 * limits altogether. makeDetail instead passes each value through the library's own setters, so
 * any adjustment those setters make appears in the result. A test can build both from the same
 * arguments and compare what the library does to odd values.
 */
#pragma once

// Signals for tests and benchmarks. TTestSignal stores every field as given,
// without clamping, so tests can also hold the odd values a file may contain;
// makeDetail builds the library's own signal through its setters.

#include <quillon/datadetail.h>
#include <quillon/signaldef.h>

// The name is empty until setName is called. Unit and comment always read empty, and both activity
// limits always read 0, whatever is set.
class TTestSignal : public NS_UTLib::IDataDetail
{
public:
    TTestSignal(NS_UTLib::EByteOrder order, EBsNumType type, int bytePos, int bitPos, int len, double factor = 1.0,
                double offset = 0.0)
        : m_order(order)
        , m_type(type)
        , m_bytePos(bytePos)
        , m_bitPos(bitPos)
        , m_len(len)
        , m_factor(factor)
        , m_offset(offset)
    {
    }

    void save(NS_UTLib::TXmlWriter& writer) const override { IDataDetail::save(writer); }
    void load(NS_UTLib::TXmlLoader& loader) override { IDataDetail::load(loader); }

    // getLsb returns the scale factor given to the constructor or to setLsb.
    double getLsb() const override { return m_factor; }
    double getOffset() const override { return m_offset; }
    int getLen() const override { return m_len; }
    int getBytePos() const override { return m_bytePos; }
    int getBitPos() const override { return m_bitPos; }
    QString getName() const override { return m_name; }
    QString getUnit() const override { return QString(); }
    QString getComment() const override { return QString(); }
    double getMinActivity() const override { return 0.0; }
    double getMaxActivity() const override { return 0.0; }
    NS_UTLib::EByteOrder getByteOrder() const override { return m_order; }
    EBsNumType getBsNumType() const override { return m_type; }

    // Each setter stores its value as given, with no range check, so a later getter returns it
    // unchanged, negative or zero included.
    void setBytePos(int bytePos) override { m_bytePos = bytePos; }
    void setBitPos(int bitPos) override { m_bitPos = bitPos; }
    void setLen(int len) override { m_len = len; }
    void setLsb(double factor) override { m_factor = factor; }
    void setOffset(double offset) override { m_offset = offset; }
    void setName(QString const& name) override { m_name = name; }
    void setUnit(QString const&) override {}
    void setComment(QString const&) override {}
    void setMinActivity(double) override {}
    void setMaxActivity(double) override {}
    void setByteOrder(NS_UTLib::EByteOrder order) override { m_order = order; }
    void setBsNumType(EBsNumType type) override { m_type = type; }

private:
    NS_UTLib::EByteOrder m_order;
    EBsNumType m_type;
    int m_bytePos;
    int m_bitPos;
    int m_len;
    double m_factor;
    double m_offset;
    QString m_name;
};

// The default factor 1 and offset 0 match TTestSignal's defaults, so the same argument list builds
// both forms. The byte order goes to the constructor; the other fields go through setters in this
// order, and the name is left as constructed.
inline NS_UTLib::TDataDetail makeDetail(NS_UTLib::EByteOrder order, EBsNumType type, int bytePos, int bitPos, int len,
                                        double factor = 1.0, double offset = 0.0)
{
    NS_UTLib::TDataDetail detail(order);
    detail.setBsNumType(type);
    detail.setBytePos(bytePos);
    detail.setBitPos(bitPos);
    detail.setLen(len);
    detail.setLsb(factor);
    detail.setOffset(offset);
    return detail;
}
