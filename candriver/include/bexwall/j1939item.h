#pragma once

// J1939 suspect parameters: one SPN definition (TDataDetail), stored once in
// the J1939 database, and its placements in parameter groups (TPUitem).
// A shared item refers to a definition the database owns, so a change made
// through one item holds for every group that places the SPN; a stand-alone
// item (TPUitem_independ) owns a private copy.

#include <bexwall/bexwall_global.h>

#include <quillon/bitfield.h>
#include <quillon/multiplexer.h>

#include <QString>

namespace NS_UTLib {
class TTextDisplay;
}

namespace NS_CANDriver {

class TCANdataDetail;

namespace N_j1939 {

class Tj1939db;

class BEXWALL_EXPORT TDataDetail
{
public:
    explicit TDataDetail(unsigned int spn);
    TDataDetail(TDataDetail const& other);
    // From a CAN database signal: its name, unit, comment, scaling, limits,
    // length, number type, byte order and a clone of its display.
    TDataDetail(unsigned int spn, TCANdataDetail const& signal);
    TDataDetail& operator=(TDataDetail const&) = delete;
    virtual ~TDataDetail();

    // The element "spn" with every field and the display ("text_display").
    // Loading enters it (nothing happens when it is missing); a PGN display
    // reads back as a decimal one.
    virtual void save(NS_UTLib::TXmlWriter& writer) const;
    virtual void load(NS_UTLib::TXmlLoader& loader, Tj1939db const* db);

    // Takes over everything but the byte order; the SPN number only with
    // `withSpn`.
    void retvFrom(TDataDetail const* other, bool withSpn);

    unsigned int getSPN() const { return m_spn; }
    void setSPN(unsigned int spn) { m_spn = spn; }
    QString getName() const { return m_name; }
    void setName(QString const& name) { m_name = name; }
    QString getUnit() const { return m_unit; }
    void setUnit(QString const& unit) { m_unit = unit; }
    QString getComment() const { return m_comment; }
    void setComment(QString const& comment) { m_comment = comment; }
    double getLsb() const { return m_factor; }
    void setLsb(double factor) { m_factor = factor; }
    double getOffset() const { return m_offset; }
    void setOffset(double offset) { m_offset = offset; }
    double getMinActivity() const { return m_min; }
    void setMinActivity(double value) { m_min = value; }
    double getMaxActivity() const { return m_max; }
    void setMaxActivity(double value) { m_max = value; }
    NS_UTLib::EByteOrder getByteOrder() const { return m_byteOrder; }
    void setByteOrder(NS_UTLib::EByteOrder order) { m_byteOrder = order; }
    ::EBsNumType getBsNumType() const { return m_type; }
    // 64 for float64, 32 for float32, else the stored length.
    int getLen() const;
    // Float types store their width; others at most 32 (no lower limit).
    void setLen(int len);
    // Float types set their width; others limit the length to 32.
    void setBsNumType(::EBsNumType type);
    // The length as a file holds it, unchecked.
    void setStoredLen(int len) { m_len = len; }
    NS_UTLib::TTextDisplay* getTextDisplay() const { return m_display; }
    // Takes ownership; the previous display is deleted.
    void setTextDisplay(NS_UTLib::TTextDisplay* display);

private:
    unsigned int m_spn;
    QString m_name;
    QString m_unit;
    QString m_comment;
    double m_factor = 1.0;
    double m_offset = 0.0;
    double m_min = 0.0;
    double m_max = 255.0;
    int m_len = 8;
    ::EBsNumType m_type = ::BS_UINT;
    NS_UTLib::EByteOrder m_byteOrder = NS_UTLib::EBO_LSB;
    NS_UTLib::TTextDisplay* m_display = nullptr;
};

class BEXWALL_EXPORT TPUitem : public NS_UTLib::IDataDetail_multiplexer
{
public:
    explicit TPUitem(TDataDetail const* definition);
    TPUitem(TPUitem const& other);
    // Switch data and start from the signal; no definition until one is
    // attached.
    explicit TPUitem(TCANdataDetail const& signal);
    TPUitem& operator=(TPUitem const& other);
    ~TPUitem() override;

    // Takes the switch data of any signal; definition and start stay.
    void retvMultiplexerFrom(NS_UTLib::IDataDetail_multiplexer const& signal);

    // The element "t_pu_item": the switch data ("dd_multiplexer") and the
    // start. Not the definition: the database stores that once.
    void save(NS_UTLib::TXmlWriter& writer) const override;
    void load(NS_UTLib::TXmlLoader& loader) override;
    double getLsb() const override;
    double getOffset() const override;
    int getLen() const override;
    int getBytePos() const override;
    // 0 for float64.
    int getBitPos() const override;
    QString getName() const override;
    QString getUnit() const override;
    QString getComment() const override;
    double getMinActivity() const override;
    double getMaxActivity() const override;
    NS_UTLib::EByteOrder getByteOrder() const override;
    ::EBsNumType getBsNumType() const override;
    void setBytePos(int bytePos) override;
    // Float64 stores 0; otherwise limited to 0..7.
    void setBitPos(int bitPos) override;
    void setLen(int len) override;
    void setLsb(double factor) override;
    void setOffset(double offset) override;
    void setName(QString const& name) override;
    void setUnit(QString const& unit) override;
    void setComment(QString const& comment) override;
    void setBsNumType(::EBsNumType type) override;
    void setMinActivity(double value) override;
    void setMaxActivity(double value) override;
    // No effect: the display belongs to the definition.
    void setTextDisplay(NS_UTLib::TTextDisplay* display) override;
    NS_UTLib::TTextDisplay* getTextDisplay() const override;

    TDataDetail* getDefinition() const { return m_def; }
    // Points the item at another definition (not owned).
    void setDefinition(TDataDetail const* definition) { m_def = const_cast<TDataDetail*>(definition); }

protected:
    TDataDetail* m_def = nullptr;
    int m_bytePos = 0;
    int m_bitPos = 0;
};

class BEXWALL_EXPORT TPUitem_independ : public TPUitem
{
public:
    TPUitem_independ();
    TPUitem_independ(TPUitem_independ const& other);
    explicit TPUitem_independ(TPUitem const& other);
    // A private definition made from the signal, SPN number 0.
    explicit TPUitem_independ(TCANdataDetail const& signal);
    TPUitem_independ& operator=(TPUitem_independ const& other);
    ~TPUitem_independ() override;

    // The element "t_pu_item_independ": the placement ("t_pu_item") and the
    // private definition ("spn"). The one-argument load reads it without a
    // database.
    void save(NS_UTLib::TXmlWriter& writer) const override;
    void load(NS_UTLib::TXmlLoader& loader) override;
    virtual void load(NS_UTLib::TXmlLoader& loader, Tj1939db* db);
};

// The SPN carried in a diagnostic trouble code: 19 bits from three bytes at
// the start byte. Bytes beyond the data count as 0.
class BEXWALL_EXPORT TPUitem_independ_dtcspn : public TPUitem_independ
{
public:
    using TPUitem_independ::getDispText;
    using TPUitem_independ::TPUitem_independ;
    using TPUitem_independ::value;

    double value(QByteArray const& payload, double inactiveValue) const override;
    QString getDispText(QByteArray const& payload, QString const& inactiveText) const override;
};

} // namespace N_j1939
} // namespace NS_CANDriver
