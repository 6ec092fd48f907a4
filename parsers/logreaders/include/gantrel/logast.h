#pragma once

// The syntax-tree nodes of the log readers. The scanners wrap every token that
// carries a value in a token node, the grammars combine a few of them into
// identifier and byte-list nodes, and the action of a finished line reads the
// values out. Nodes built by a reader belong to it and live at most until a
// few lines later; nodes built directly (tests, tools) belong to their maker.
//
// Numbers never fail: a text that does not convert gives the value its class
// documents (0, or the largest 64-bit value for a decimal integer).

#include <gantrel/gantrel_global.h>

#include <pandrel/canbytes.h>

#include <QByteArray>
#include <QString>

namespace NS_Gantrel {

class TGantrel;
class TAstAtLex;

// A token's text, kept inline while short (no allocation per token).
class GANTREL_EXPORT TTokText
{
public:
    TTokText()
        : m_size(0)
        , m_heap(nullptr)
    {
        m_inline[0] = '\0';
    }
    ~TTokText() { delete[] m_heap; }
    TTokText(TTokText const&) = delete;
    TTokText& operator=(TTokText const&) = delete;
    void assign(char const* text, int size);
    char const* data() const { return m_heap ? m_heap : m_inline; }
    int size() const { return m_size; }
    QString toString() const { return QString::fromUtf8(data(), m_size); }

private:
    static constexpr int InlineCapacity = 23;
    char m_inline[InlineCapacity + 1];
    int m_size;
    char* m_heap; // longer texts
};

class GANTREL_EXPORT TAst
{
public:
    TAst()
        : owner(nullptr)
        , poolClass(-1)
    {
    }
    virtual ~TAst();
    TAst(TAst const&) = delete;
    TAst& operator=(TAst const&) = delete;

    virtual int getTkRow() const = 0;
    virtual int getTkCol() const = 0;
    // The token node whose place stands for this node.
    virtual TAstAtLex const* getAstAtLex() const = 0;
    virtual void setGantrel(TGantrel* reader);
    // A text for diagnostics.
    virtual QString dump() const = 0;
    // Called last by every builder.
    virtual void init();

    TGantrel* getGantrel() const { return owner; }

protected:
    TGantrel* owner;

private:
    friend class TAstPool;
    int poolClass; // size class of the reader's node pool; -1 when not pooled
};

// A node made from one token: its 0-based line and 0-based byte column.
class GANTREL_EXPORT TAstAtLex : public TAst
{
public:
    TAstAtLex(int row = 0, int column = 0)
        : tkRow(row)
        , tkCol(column)
    {
    }
    int getTkRow() const override { return tkRow; }
    int getTkCol() const override { return tkCol; }
    TAstAtLex const* getAstAtLex() const override { return this; }
    QString dump() const override { return QString(); }

protected:
    int tkRow;
    int tkCol;
};

// A number token.
class GANTREL_EXPORT TAstNumVal : public TAstAtLex
{
public:
    using TAstAtLex::TAstAtLex;
    QString dump() const override { return text.toString(); }
    // Stores the text (UTF-8) and derives the value.
    virtual void setText(char const* text);
    virtual qint64 getValue_i64() const = 0;
    virtual double getValue_f64() const = 0;

    // The same with an explicit length (no terminating zero needed).
    void setText(char const* text, int size);
    TTokText const& getText() const { return text; }

protected:
    virtual void deriveValue() {}
    TTokText text;
};

// An integer token.
class GANTREL_EXPORT TAstNum_uintval : public TAstNumVal
{
public:
    using TAstNumVal::TAstNumVal;
    qint64 getValue_i64() const override { return value; }
    double getValue_f64() const override { return double(value); }
    // The text converted again, as hexadecimal or decimal; 0 when it does not
    // convert (not a number of that base, or beyond the signed 64-bit range).
    qint64 value_AsHEX(bool hex) const;

protected:
    qint64 value = 0;
    int convertedBase = 0; // the base `value` was converted in, when it converted
};

// An integer written in decimal; a text that does not convert gives
// 0x7FFFFFFFFFFFFFFF.
class GANTREL_EXPORT TAstNum_uintval_dec : public TAstNum_uintval
{
public:
    using TAstNum_uintval::TAstNum_uintval;

protected:
    void deriveValue() override;
};

// An integer written in hexadecimal (no "0x"); a text that does not convert
// gives 0.
class GANTREL_EXPORT TAstNum_uintval_hex : public TAstNum_uintval
{
public:
    using TAstNum_uintval::TAstNum_uintval;

protected:
    void deriveValue() override;
};

// A decimal fraction; a text that does not convert gives 0.0.
class GANTREL_EXPORT TAstNum_fltval : public TAstNumVal
{
public:
    using TAstNumVal::TAstNumVal;
    // Truncated toward zero, held within the 64-bit range.
    qint64 getValue_i64() const override;
    double getValue_f64() const override;

protected:
    void deriveValue() override { derived = false; }

private:
    // Derived from the text when first asked for.
    mutable double value = 0.0;
    mutable bool derived = false;
};

// A word.
class GANTREL_EXPORT TAstFlag : public TAstAtLex
{
public:
    using TAstAtLex::TAstAtLex;
    void setText(char const* text, int size) { this->text.assign(text, size); }
    QString getText() const { return text.toString(); }
    QString dump() const override { return text.toString(); }

private:
    TTokText text;
};

// Free text, filled piece by piece.
class GANTREL_EXPORT TAstTextual : public TAstAtLex
{
public:
    using TAstAtLex::TAstAtLex;
    void append(char const* bytes, int size) { text.append(bytes, size); }
    QByteArray const& getBytes() const { return text; }
    QString dump() const override { return QString::fromUtf8(text); }

private:
    QByteArray text;
};

// A direction word; `remote` tells a remote frame ("r") from a data frame.
class GANTREL_EXPORT TAstMsgDrct : public TAstAtLex
{
public:
    TAstMsgDrct(int row = 0, int column = 0, bool rx = true)
        : TAstAtLex(row, column)
        , rx(rx)
    {
    }
    QString dump() const override;
    bool isRx() const { return rx; }
    bool isRemote() const { return remote; }
    void setRemote(bool on) { remote = on; }

private:
    bool rx;
    bool remote = false;
};

// A node made by a grammar rule; its place is that of a token node.
class GANTREL_EXPORT TAstAtBison : public TAst
{
public:
    int getTkRow() const override;
    int getTkCol() const override;
};

// A CAN identifier.
class GANTREL_EXPORT TAstCANid : public TAstAtBison
{
public:
    TAstCANid(bool extended = false, TAstNum_uintval const* number = nullptr)
        : number(number)
        , extended(extended)
    {
    }
    TAstAtLex const* getAstAtLex() const override { return number->getAstAtLex(); }
    QString dump() const override;

    // The value limited to 0x1FFFFFFF (extended) or 0x7FF (standard).
    quint32 bound(quint32 value) const;
    quint32 getIDVal() const;
    quint32 getIDVal_AsHEX(bool hex) const;
    // True when the value read lies beyond its kind (a standard identifier
    // above 0x7FF, an extended one above 0x1FFFFFFF): the readers leave such a
    // frame out rather than move it onto another identifier.
    bool isBeyondKind() const;
    bool isBeyondKind_AsHEX(bool hex) const;
    bool isExtended() const { return extended; }
    TAstNum_uintval const* getNumber() const { return number; }

private:
    TAstNum_uintval const* number;
    bool extended;
};

// A list of byte values. A line never uses more than MaxItems of them; later
// items are not kept.
class GANTREL_EXPORT TAstByteArray : public TAstAtBison
{
public:
    static constexpr int MaxItems = 64;

    explicit TAstByteArray(TAstAtLex const* location = nullptr)
        : location(location)
    {
    }
    TAstAtLex const* getAstAtLex() const override { return location->getAstAtLex(); }
    QString dump() const override;

    // Returns false when the list is full and the item was not kept.
    bool append(TAstNum_uintval const* item);
    int count() const { return itemCount; }

    // With fixed8 true always 8 bytes (0xFF where the list is shorter), else
    // one byte per item; each item's value limited to 0..255.
    NS_Pandrel::TCANBytes getByteArray(bool fixed8) const;
    // The same with every item's value read again in the given base.
    NS_Pandrel::TCANBytes getByteArray_AsHHX(bool hex, bool fixed8) const;

private:
    TAstAtLex const* location;
    int itemCount = 0;
    TAstNum_uintval const* items[MaxItems];
};

} // namespace NS_Gantrel
