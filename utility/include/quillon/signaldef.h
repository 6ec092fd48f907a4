#pragma once

// The concrete signal: stores every field the signal model asks for, on top
// of the multiplexing layer. Its setters keep the values inside the limits
// the codec relies on (bit 0..7, length 1..32, 32 for 32-bit floats, bit 0
// and length 64 for 64-bit floats); loading stores what the file holds.

#include <quillon/multiplexer.h>
#include <quillon/quillon_global.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>

namespace NS_UTLib {

class QUILLON_EXPORT TDataDetail : public IDataDetail_multiplexer
{
public:
    // Name "-", byte 0, bit 0, length 8, factor 1, offset 0, activity 0..255,
    // unsigned, normal.
    explicit TDataDetail(EByteOrder order);
    TDataDetail(TDataDetail const& other);
    // Fields through the source's getters, so forced values pass on.
    explicit TDataDetail(IDataDetail_multiplexer const& source);
    TDataDetail& operator=(TDataDetail const& other);
    ~TDataDetail() override;

    // The element "t_data_detail"; load leaves the signal unchanged when it
    // is missing.
    void save(TXmlWriter& writer) const override;
    void load(TXmlLoader& loader) override;

    double getLsb() const override;
    double getOffset() const override;
    // 32 for 32-bit floats, 64 for 64-bit floats.
    int getLen() const override;
    int getBytePos() const override;
    // 0 for 64-bit floats.
    int getBitPos() const override;
    QString getName() const override;
    QString getUnit() const override;
    QString getComment() const override;
    double getMinActivity() const override;
    double getMaxActivity() const override;
    EByteOrder getByteOrder() const override;
    EBsNumType getBsNumType() const override;

    void setByteOrder(EByteOrder order) override;
    // Negative positions become 0.
    void setBytePos(int bytePos) override;
    void setBitPos(int bitPos) override;
    void setLen(int len) override;
    // Any finite non-zero factor; zero, infinities and NaN store 0.
    void setLsb(double factor) override;
    void setOffset(double offset) override;
    void setName(QString const& name) override;
    void setUnit(QString const& unit) override;
    void setComment(QString const& comment) override;
    // Also brings the stored length and bit position in line with the type.
    void setBsNumType(EBsNumType type) override;
    void setMinActivity(double value) override;
    void setMaxActivity(double value) override;

    // The codec as the interface defines it, on the field as the getters
    // give it, taken once and kept until the signal changes.
    using IDataDetail_multiplexer::value;
    double value(QVector<unsigned char> const& payload) const override;
    double value(QByteArray const& payload) const override;
    void fill(QVector<unsigned char>& payload, double value) const override;
    void fill(QByteArray& payload, double value) const override;

    // Empty when the field fits `totalBits`, otherwise
    // "data len is longer than<totalBits>!". The field's bits are counted in
    // its byte order.
    static QString limitCheck(TDataDetail const* signal, int totalBits);

    // The list element "data_detail_list" with one "item_<i>" per signal.
    static void saveAsXml(QList<TDataDetail> const& details, TXmlWriter& writer);
    static QByteArray saveAsXml(QList<TDataDetail> const& details);
    static QList<TDataDetail> loadFrmXml(TXmlLoader& loader);
    static QList<TDataDetail> loadFrmXml(QByteArray const& bytes);
    // One signal under the element "detail".
    static QByteArray saveToByteArray(TDataDetail const& signal);
    static void loadFrmByteArray(TDataDetail& signal, QByteArray const& bytes);

protected:
    // A derived signal whose getters come to answer differently without a
    // setter of this class having run calls this, so the codec sees it.
    void codingChanged();

private:
    // What the codec needs of the field, read through the virtual getters.
    struct RCoding
    {
        int bytePos;
        int bitPos;
        int len;
        int fillBytes; // byte span and bits left over, through getLenBytes and getLenNull
        int fillNull;
        double factor;
        double offset;
        double max;
        double min;
        EBsNumType type;
        EByteOrder order;
        TBitFieldDecoder decoder; // the decoding of the fields above, prepared
    };
    // Filled on first use after a change; a copy starts empty, since the
    // source's getters may not be this object's.
    class TCodingCache
    {
    public:
        TCodingCache() = default;
        TCodingCache(TCodingCache const&) {}
        TCodingCache& operator=(TCodingCache const&)
        {
            reset();
            return *this;
        }
        void reset() { m_state.store(Stale, std::memory_order_relaxed); }

        RCoding coding;
        enum EState { Stale, Filling, Ready };
        std::atomic<int> m_state{Stale};
    };
    // The cached coding, or `local` filled through the getters while another
    // thread fills the cache.
    RCoding const& coding(RCoding& local) const;
    void readCoding(RCoding& coding) const;
    double decodeCached(unsigned char const* data, int size) const;
    void encodeCached(unsigned char* data, int size, double value) const;

    // Position, scaling, activity range, byte order and number type, stored
    // as given (the setters here do the clamping).
    TMultiplexer m_coding;
    QString m_name = QStringLiteral("-");
    QString m_unit;
    QString m_comment;
    mutable TCodingCache m_cache;
};

} // namespace NS_UTLib
