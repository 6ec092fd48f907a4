#pragma once

// OBD (SAE J1979) value lists: vehicle-information items read out of a
// response whose first byte counts its data items, with three stateless
// displays that turn such a response into text, and parameter definitions
// (a signal tagged with its parameter number). Both lists are documents
// stored as XML.
//
// Loading adds to what a list holds; a document that cannot be parsed leaves
// it as it was (load returns false). Missing item elements are skipped,
// absent attributes take the defaults, and a claimed count never makes the
// reader walk past the items that are there.

#include <pandrel/pandrel_global.h>

#include <quillon/docbase.h>
#include <quillon/signaldef.h>

#include <QByteArray>
#include <QList>
#include <QString>

namespace NS_UTLib {
class TXmlLoader;
class TXmlWriter;
} // namespace NS_UTLib

namespace NS_Pandrel {

class TVIDVal;

namespace N_VIDVal {

// How the bytes of one vehicle-information response show as text. Each kind
// exists once for the whole process.
class PANDREL_EXPORT TTextDisplay
{
public:
    virtual ~TTextDisplay();
    virtual int getDispType() const = 0;
    // Translated in the context "NS_Pandrel::TTextDisplay".
    virtual QString getDesc() const = 0;
    virtual QString dispText(QByteArray const& response, TVIDVal const* item) const = 0;

    // 0 hexadecimal, 1 Latin-1 text, any other number decimal.
    static TTextDisplay const* inst(int kind);

protected:
    TTextDisplay() = default;
};

// One line per data item, its bytes as "0x" and two digits.
class PANDREL_EXPORT TTextDisplay_hex_byte_mul : public TTextDisplay
{
public:
    int getDispType() const override { return 0; }
    QString getDesc() const override;
    QString dispText(QByteArray const& response, TVIDVal const* item) const override;
    static TTextDisplay_hex_byte_mul const* inst();
};

// One line per data item, its bytes as Latin-1 text.
class PANDREL_EXPORT TTextDisplay_ascii_byte_mul : public TTextDisplay
{
public:
    int getDispType() const override { return 1; }
    QString getDesc() const override;
    QString dispText(QByteArray const& response, TVIDVal const* item) const override;
    static TTextDisplay_ascii_byte_mul const* inst();
};

// The value's bytes as one unsigned big-endian number; "-" when the
// response is too short or the value is longer than 8 bytes.
class PANDREL_EXPORT TTextDisplay_dec_mul : public TTextDisplay
{
public:
    int getDispType() const override { return 2; }
    QString getDesc() const override;
    QString dispText(QByteArray const& response, TVIDVal const* item) const override;
    static TTextDisplay_dec_mul const* inst();
};

} // namespace N_VIDVal

class PANDREL_EXPORT TVIDVal
{
public:
    // Id 0, byte_pos 0, len_bytes 1, empty texts, the decimal display.
    TVIDVal();
    TVIDVal(TVIDVal const& other);
    TVIDVal& operator=(TVIDVal const& other);
    ~TVIDVal();

    QString getDispText(QByteArray const& response) const;

    // Attributes of the current element.
    void save(NS_UTLib::TXmlWriter& writer) const;
    // A missing "disp_type" reads as 0, the hexadecimal display.
    void load(NS_UTLib::TXmlLoader& loader);

    QString name;
    unsigned int id = 0;
    int byte_pos = 0;  // from the first byte after the item count
    int len_bytes = 1; // for the multi-item kinds: one item's length
    QString unit;
    QString comment;
    N_VIDVal::TTextDisplay const* display; // shared, not owned
};

class PANDREL_EXPORT TPIDVal : public NS_UTLib::TDataDetail
{
public:
    // A big-endian signal with the parameter number.
    explicit TPIDVal(unsigned int pid);
    TPIDVal(unsigned int pid, NS_UTLib::TDataDetail const& signal);
    TPIDVal(TPIDVal const& other);
    TPIDVal& operator=(TPIDVal const& other);
    ~TPIDVal() override;

    // "j1979ID" on the current element, the signal inside it.
    void save(NS_UTLib::TXmlWriter& writer) const override;
    void load(NS_UTLib::TXmlLoader& loader) override;

    unsigned int getPid() const { return m_pid; }
    void setPid(unsigned int pid) { m_pid = pid; }

private:
    unsigned int m_pid = 0;
};

class PANDREL_EXPORT TOBDVIDLstval : public NS_UTLib::TDOCContent
{
public:
    TOBDVIDLstval();
    ~TOBDVIDLstval() override;

    using NS_UTLib::TDOCContent::load;
    using NS_UTLib::TDOCContent::save;
    QByteArray save() const override;
    bool load(QByteArray const& bytes) override;
    void clear() override;

    // The list takes ownership of items handed in and gives it up in takeAt.
    void append(TVIDVal* item);
    void insert(int index, TVIDVal* item);
    TVIDVal* value(int index) { return m_items.value(index); }
    TVIDVal const* at(int index) const { return m_items.at(index); }
    TVIDVal* takeAt(int index) { return m_items.takeAt(index); }
    int count() const { return m_items.size(); }
    // By id, then byte_pos, ascending; equal keys swap their order.
    void sort();

private:
    TOBDVIDLstval(TOBDVIDLstval const&) = delete;
    TOBDVIDLstval& operator=(TOBDVIDLstval const&) = delete;

    QList<TVIDVal*> m_items;
};

class PANDREL_EXPORT TOBDPIDLstval : public NS_UTLib::TDOCContent
{
public:
    TOBDPIDLstval();
    ~TOBDPIDLstval() override;

    using NS_UTLib::TDOCContent::load;
    using NS_UTLib::TDOCContent::save;
    QByteArray save() const override;
    bool load(QByteArray const& bytes) override;
    void clear() override;

    void append(TPIDVal* item);
    void insert(int index, TPIDVal* item);
    TPIDVal* value(int index) { return m_items.value(index); }
    TPIDVal const* at(int index) const { return m_items.at(index); }
    TPIDVal* takeAt(int index) { return m_items.takeAt(index); }
    int count() const { return m_items.size(); }
    // By parameter number, byte position, bit position, ascending; equal
    // keys swap their order.
    void sort();

private:
    TOBDPIDLstval(TOBDPIDLstval const&) = delete;
    TOBDPIDLstval& operator=(TOBDPIDLstval const&) = delete;

    QList<TPIDVal*> m_items;
};

} // namespace NS_Pandrel
