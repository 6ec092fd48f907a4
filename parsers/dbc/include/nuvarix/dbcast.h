#pragma once

// The syntax tree of a DBC text: one node per significant token the tree
// keeps and one per statement, under one root. The nodes that carry no
// position of their own (the two signs, the empty multiplexer mark) are made
// once per run and shared. Every node belongs to the parser that built it
// and lives until that parser's next run or its destruction; a node's
// destructor frees only its own texts and lists, never the nodes it points
// to. After a run the tree is only read: it fills the result model and can
// render itself as text.
//
// Positions are 0-based rows and columns (columns count bytes). A statement
// stands at the position of one of its tokens, `getAstAtLex`.

#include <nuvarix/nuvarix_global.h>

#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

namespace NS_Nuvarix {

class TAstAtLex;
class TDBCDetail;
class TDBCMessage;
class TDBCParser;
class TDBCTotal;

class NUVARIX_EXPORT TAst
{
public:
    TAst();
    virtual ~TAst();
    virtual int getTkRow() const = 0;
    virtual int getTkCol() const = 0;
    virtual TAstAtLex const* getAstAtLex() const = 0;
    virtual void setDBCParser(TDBCParser* parser);
    virtual QString dump() const = 0;
    // Called last by every builder.
    virtual void init();
    // The node's part of the result model.
    virtual void fillDBCTotal(TDBCTotal* total) const = 0;
    // The node in DBC syntax: what the model is filled from, so that other
    // DBC readers read the same messages and signals; empty for statements
    // that fill nothing.
    virtual QString dumpDbc() const;

    TDBCParser* parser = nullptr;

private:
    Q_DISABLE_COPY(TAst)
};

// A node made from one token.
class NUVARIX_EXPORT TAstAtLex : public TAst
{
public:
    int getTkRow() const override;
    int getTkCol() const override;
    TAstAtLex const* getAstAtLex() const override;
    void fillDBCTotal(TDBCTotal* total) const override;

    int row = 0;
    int col = 0;
};

// A keyword, a name or a multiplexer mark.
class NUVARIX_EXPORT TAstFlag : public TAstAtLex
{
public:
    QString dump() const override;

    QString text;
};

// A quoted string; stands at its closing quote.
class NUVARIX_EXPORT TAstCstring : public TAstAtLex
{
public:
    QString dump() const override;
    QString getTextOnly() const;

    QString text;
};

class NUVARIX_EXPORT TAstNumVal : public TAstAtLex
{
public:
    QString dump() const override;
    virtual void setText(char const* text);
    virtual double getValue_F64() const = 0;
    virtual qint64 getValue_I64() const = 0;

    QString text;
};

// An integer: decimal, or hexadecimal after 0x; 0 when the text is no
// integer or needs more than 64 bits. A value above the signed 64-bit range
// is kept as its bit pattern and read as a double in full.
class NUVARIX_EXPORT TAstNumN64 : public TAstNumVal
{
public:
    void setText(char const* text) override;
    double getValue_F64() const override;
    qint64 getValue_I64() const override;

    qint64 value = 0;
    bool aboveSigned = false;
};

// A real; as an integer it is truncated toward zero.
class NUVARIX_EXPORT TAstNumF64 : public TAstNumVal
{
public:
    void setText(char const* text) override;
    double getValue_F64() const override;
    qint64 getValue_I64() const override;

    double value = 0;
};

// "+" or "-": a signal's value type, or the sign written before a number.
// Has no position of its own.
class NUVARIX_EXPORT TAst_value_type : public TAstAtLex
{
public:
    QString dump() const override;

    char character = '+';
};

// A node made by a grammar rule.
class NUVARIX_EXPORT TAstAtBison : public TAst
{
public:
    int getTkRow() const override;
    int getTkCol() const override;
    void fillDBCTotal(TDBCTotal* total) const override;
};

// A number with its optional sign; stands at the digits.
class NUVARIX_EXPORT TAstNumAll : public TAstAtBison
{
public:
    TAstAtLex const* getAstAtLex() const override;
    QString dump() const override;
    double getValue_F64() const;
    qint64 getValue_I64() const;

    TAst_value_type const* sign = nullptr; // null: none written
    TAstNumVal const* number = nullptr;
};

// The root: every statement in text order.
class NUVARIX_EXPORT TAst_dbctotal : public TAstAtBison
{
public:
    // Also makes this node the parser's root.
    void setDBCParser(TDBCParser* parser) override;
    TAstAtLex const* getAstAtLex() const override;
    QString dump() const override;
    QString dumpDbc() const override;
    void fillDBCTotal(TDBCTotal* total) const override;

    QList<TAstAtBison const*> statements;
};

class NUVARIX_EXPORT TAst_version : public TAstAtBison
{
public:
    TAstAtLex const* getAstAtLex() const override;
    QString dump() const override;
    QString dumpDbc() const override;

    TAstFlag const* keyword = nullptr;
    TAstCstring const* version = nullptr;
};

// BU_ and its node names.
class NUVARIX_EXPORT TAst_node : public TAstAtBison
{
public:
    TAstAtLex const* getAstAtLex() const override;
    QString dump() const override;
    QString dumpDbc() const override;
    void fillDBCTotal(TDBCTotal* total) const override;

    TAstFlag const* keyword = nullptr;
    QList<TAstFlag const*> names;
};

// A statement that is read but not used; stands at one of its tokens.
class NUVARIX_EXPORT TAst_unusing : public TAstAtBison
{
public:
    TAstAtLex const* getAstAtLex() const override;
    QString dump() const override;

    TAst const* first = nullptr;
};

class TAst_signals;

// BO_ with its SG_ lines.
class NUVARIX_EXPORT TAst_messages : public TAstAtBison
{
public:
    TAstAtLex const* getAstAtLex() const override;
    QString dump() const override;
    QString dumpDbc() const override;
    void fillDBCTotal(TDBCTotal* total) const override;
    // A new message of this statement without its signals; its sender is
    // named among the model's nodes.
    TDBCMessage* newDBCMessage(TDBCTotal* total) const;
    // The low 32 bits of the numbers.
    void setAstNumN64_id(TAstNumN64 const* number);
    void setAstNumN64_length(TAstNumN64 const* number);

    TAstFlag const* keyword = nullptr;
    quint32 id = 0;
    TAstFlag const* name = nullptr;
    qint32 size = 0;
    TAstFlag const* transmitter = nullptr;
    TAst_signals const* signalList = nullptr;
};

class TAst_signal;

class NUVARIX_EXPORT TAst_signals : public TAstAtBison
{
public:
    using TAstAtBison::fillDBCTotal;
    TAstAtLex const* getAstAtLex() const override;
    QString dump() const override;
    void fillDBCTotal(TDBCTotal* total, TDBCMessage* message) const;

    QList<TAst_signal const*> list;
};

class NUVARIX_EXPORT TAst_multiplexer : public TAstAtBison
{
public:
    TAstAtLex const* getAstAtLex() const override;
    QString dump() const override;

    TAstFlag const* marker = nullptr; // "M", "m<n>" or empty text
};

class NUVARIX_EXPORT TAst_signal : public TAstAtBison
{
public:
    using TAstAtBison::fillDBCTotal;
    TAstAtLex const* getAstAtLex() const override;
    QString dump() const override;
    QString dumpDbc() const override;
    void fillDBCTotal(TDBCTotal* total, TDBCMessage* message) const;

    TAstFlag const* keyword = nullptr;
    TAstFlag const* name = nullptr;
    TAst_multiplexer const* multiplexer = nullptr;
    TAstNumVal const* start = nullptr;
    TAstNumVal const* length = nullptr;
    TAstNumVal const* byteOrder = nullptr;
    TAst_value_type const* valueType = nullptr;
    TAstNumAll const* factor = nullptr;
    TAstNumAll const* offset = nullptr;
    TAstNumAll const* minimum = nullptr;
    TAstNumAll const* maximum = nullptr;
    TAstCstring const* unit = nullptr;
    QList<TAstFlag const*> receivers; // may be empty
};

// An SG_ line that follows other statements in its message's block: it
// joins the message of the BO_ line above it once that message is in the
// model (a message dropped for a repeated identifier takes none). Stands at
// the SG_ keyword.
class NUVARIX_EXPORT TAst_later_signal : public TAstAtBison
{
public:
    TAstAtLex const* getAstAtLex() const override;
    QString dump() const override;
    QString dumpDbc() const override;
    void fillDBCTotal(TDBCTotal* total) const override;

    TAst_signal const* signal = nullptr;
    quint32 messageId = 0; // the message's identifier word
    int messageRow = 0;    // and the position of its BO_ keyword
    int messageCol = 0;
};

// CM_ BO_; stands at the identifier, the keywords are not kept.
class NUVARIX_EXPORT TAst_msg_comment : public TAstAtBison
{
public:
    TAstAtLex const* getAstAtLex() const override;
    QString dump() const override;
    QString dumpDbc() const override;
    void fillDBCTotal(TDBCTotal* total) const override;

    TAstNumVal const* id = nullptr;
    TAstCstring const* text = nullptr;
};

// CM_ SG_; stands at the identifier.
class NUVARIX_EXPORT TAst_sgnl_comment : public TAstAtBison
{
public:
    TAstAtLex const* getAstAtLex() const override;
    QString dump() const override;
    QString dumpDbc() const override;
    void fillDBCTotal(TDBCTotal* total) const override;

    TAstNumVal const* id = nullptr;
    TAstFlag const* name = nullptr;
    TAstCstring const* text = nullptr;
};

// SIG_VALTYPE_.
class NUVARIX_EXPORT TAst_signal_ex_valuetype : public TAstAtBison
{
public:
    TAstAtLex const* getAstAtLex() const override;
    QString dump() const override;
    QString dumpDbc() const override;
    void fillDBCTotal(TDBCTotal* total) const override;

    TAstFlag const* keyword = nullptr;
    TAstNumVal const* id = nullptr;
    TAstFlag const* name = nullptr;
    TAstNumVal const* type = nullptr;
};

// Value/text pairs in text order.
class NUVARIX_EXPORT TAst_value_desc_table : public TAstAtBison
{
public:
    using TAstAtBison::fillDBCTotal;
    TAstAtLex const* getAstAtLex() const override;
    QString dump() const override;
    // Gives the signal an enumeration display of the pairs.
    virtual void fillDBCTotal(TDBCTotal* total, TDBCDetail* detail) const;
    void append(TAstNumAll const* value, TAstCstring const* text);

    QVector<QPair<TAstNumAll const*, TAstCstring const*>> pairs;
};

// VAL_ of a signal.
class NUVARIX_EXPORT TAst_value_desc : public TAstAtBison
{
public:
    TAstAtLex const* getAstAtLex() const override;
    QString dump() const override;
    QString dumpDbc() const override;
    void fillDBCTotal(TDBCTotal* total) const override;

    TAstFlag const* keyword = nullptr;
    TAstNumVal const* id = nullptr;
    TAstFlag const* name = nullptr;
    TAst_value_desc_table const* table = nullptr;
};

class NUVARIX_EXPORT TAst_attr_value : public TAstAtBison
{
public:
    using TAstAtBison::fillDBCTotal;
    virtual void fillDBCTotal(TDBCDetail* detail, TDBCTotal* total) const = 0;
};

// A numeric value sets the signal's SPN.
class NUVARIX_EXPORT TAst_attr_value_number : public TAst_attr_value
{
public:
    using TAst_attr_value::fillDBCTotal;
    TAstAtLex const* getAstAtLex() const override;
    QString dump() const override;
    QString dumpDbc() const override;
    void fillDBCTotal(TDBCDetail* detail, TDBCTotal* total) const override;

    TAstNumAll const* number = nullptr;
};

// A string value renames the signal; an empty one gives back its symbol.
class NUVARIX_EXPORT TAst_attr_value_string : public TAst_attr_value
{
public:
    using TAst_attr_value::fillDBCTotal;
    TAstAtLex const* getAstAtLex() const override;
    QString dump() const override;
    QString dumpDbc() const override;
    void fillDBCTotal(TDBCDetail* detail, TDBCTotal* total) const override;

    TAstCstring const* string = nullptr;
};

// The SG_ target of a BA_ statement.
class NUVARIX_EXPORT TAst_signal_attr : public TAstAtBison
{
public:
    TAstAtLex const* getAstAtLex() const override;
    QString dump() const override;
    QString dumpDbc() const override;
    // Writes the value into the signal, when message and signal are found;
    // warns of a long name that finds neither.
    void fillDBCTotal(TDBCTotal* total) const override;

    TAstFlag const* keyword = nullptr;
    TAstNumVal const* id = nullptr;
    TAstFlag const* name = nullptr;
    TAst_attr_value const* value = nullptr;
};

// The BO_ target of a BA_ statement that gives a message its long name.
class NUVARIX_EXPORT TAst_message_attr : public TAstAtBison
{
public:
    TAstAtLex const* getAstAtLex() const override;
    QString dump() const override;
    QString dumpDbc() const override;
    // Names the message by the string (an empty one: by its symbol), when
    // the message is found; warns of a long name that finds none.
    void fillDBCTotal(TDBCTotal* total) const override;

    TAstFlag const* keyword = nullptr;
    TAstNumVal const* id = nullptr;
    TAstCstring const* value = nullptr;
};

// BA_ with a signal target, or with a message target (messageTarget, and
// target null) for the message's long name.
class NUVARIX_EXPORT TAst_attr_values : public TAstAtBison
{
public:
    TAstAtLex const* getAstAtLex() const override;
    QString dump() const override;
    QString dumpDbc() const override;
    void fillDBCTotal(TDBCTotal* total) const override;

    TAstFlag const* keyword = nullptr;
    TAstCstring const* name = nullptr;
    TAst_signal_attr const* target = nullptr;
    TAst_message_attr const* messageTarget = nullptr;
};

class NUVARIX_EXPORT TAst_sg_mul_val_map : public TAstAtBison
{
public:
    TAstAtLex const* getAstAtLex() const override;
    QString dump() const override;
    QString do_dump(int index) const;
    // The low 32 bits of both values; the first low number places the map.
    void append(TAstNumN64 const* low, TAstNumN64 const* high);

    TAstNumN64 const* first = nullptr;
    QList<QPair<int, int>> ranges;
};

// SG_MUL_VAL_.
class NUVARIX_EXPORT TAst_sg_mul_val : public TAstAtBison
{
public:
    TAstAtLex const* getAstAtLex() const override;
    QString dump() const override;
    QString dumpDbc() const override;
    void fillDBCTotal(TDBCTotal* total) const override;

    TAstFlag const* keyword = nullptr;
    TAstNumVal const* id = nullptr;
    TAstFlag const* switchName = nullptr;
    TAstFlag const* muxedName = nullptr;
    TAst_sg_mul_val_map const* ranges = nullptr;
};

} // namespace NS_Nuvarix
