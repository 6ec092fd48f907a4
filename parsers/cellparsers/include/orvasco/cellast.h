#pragma once

// The base of the two spreadsheet-cell parsers and their syntax-tree nodes.
//
// A parser (TBscanMsoexl_enum, TBscanMsoexl_signal) reads one cell text and
// fills the caller's result record as it recognises items. It never throws:
// `process` returns an empty text when the whole cell was read, else the
// reason ("syntax error!" or "iligal word!", translated), and the record
// keeps what was filled before the failure. A parser can read any number of
// cells, one after the other, on one thread.
//
// Nodes belong to the parser that built them and live until its next cell
// or its destruction. Positions are 0-based rows and byte columns.

#include <orvasco/orvasco_global.h>

#include <QByteArray>
#include <QString>
#include <QVector>

namespace NS_Orvasco {

class TAst;
class TAstAtLex;

// The value and location slots of one token: its node (or none) and where
// it stands (lines from 1, columns from 0 in bytes).
using YYSTYPE = TAst*;
struct YYLTYPE
{
    int first_line = 1;
    int first_column = 0;
    int last_line = 1;
    int last_column = 0;
};

class ORVASCO_EXPORT TUnifyControl
{
public:
    TUnifyControl();
    virtual ~TUnifyControl();

    // Frees the nodes of the previous cell.
    void initialNewWorking();
    // Takes a node of the current cell into the parser's keeping.
    void appendAst(TAst const* node);
    int astCount() const { return nodes.size(); }

private:
    Q_DISABLE_COPY(TUnifyControl)

    QVector<TAst const*> nodes;
};

class ORVASCO_EXPORT TAst
{
public:
    TAst();
    virtual ~TAst();
    virtual int getTkRow() const = 0;
    virtual int getTkCol() const = 0;
    virtual TAstAtLex const* getAstAtLex() const = 0;
    virtual void setUnifyControl(TUnifyControl* control);
    virtual QString dump() const = 0;
    // Called last by every builder.
    virtual void init();

    TUnifyControl* getUnifyControl() const { return owner; }

protected:
    TUnifyControl* owner = nullptr;

private:
    Q_DISABLE_COPY(TAst)
};

// A node made from one token.
class ORVASCO_EXPORT TAstAtLex : public TAst
{
public:
    int getTkRow() const override;
    int getTkCol() const override;
    TAstAtLex const* getAstAtLex() const override;

    int row = 0; // scanner line minus 1
    int col = 0; // 0-based
};

// A node made by a grammar rule; it stands where its token node stands.
class ORVASCO_EXPORT TAstAtBison : public TAst
{
public:
    int getTkRow() const override;
    int getTkCol() const override;
};

// A number token with its sign (1, or -1 after a minus).
class ORVASCO_EXPORT TAstNumVal : public TAstAtLex
{
public:
    QString dump() const override;
    // Stores the token's text and derives the value from it.
    virtual void setText(char const* text);
    virtual double getValue_F64() const = 0;
    virtual qint64 getValue_I64() const = 0;

    QString text;
    int sign = 1;
};

// An integer literal as C writes it: "0x" hexadecimal, another leading "0"
// octal, else decimal, optionally followed by u or U and up to two l or L,
// which do not change the value. Up to 64 bits; a value above the signed
// range is kept as its bit pattern (as C converts an unsigned literal).
// Any other text is no valid number: the value is 0 and `valid` false.
class ORVASCO_EXPORT TAstNumI64 : public TAstNumVal
{
public:
    void setText(char const* text) override;
    // sign * value, wrapping as 64-bit two's complement.
    qint64 getValue_I64() const override;
    double getValue_F64() const override;
    // The signed value when it fits 32 bits; false (and `out` unchanged)
    // when it does not.
    bool getValue_I32(int* out) const;

    qint64 value = 0;
    bool valid = false;
};

// A decimal real; 0 and not valid when the text is none.
class ORVASCO_EXPORT TAstNumF64 : public TAstNumVal
{
public:
    void setText(char const* text) override;
    double getValue_F64() const override;
    // Truncated toward zero, times the sign; limited to the 64-bit range,
    // 0 for a NaN.
    qint64 getValue_I64() const override;

    double value = 0;
    bool valid = false;
};

// A text token, built byte by byte.
class ORVASCO_EXPORT TAstCstring : public TAstAtLex
{
public:
    // The bytes as UTF-8 up to the first zero byte; null when no byte was
    // ever added.
    QString getCstring() const;
    QString dump() const override;

    QByteArray bytes;
};

// A placeholder standing for another node.
class ORVASCO_EXPORT TAst_unusing : public TAstAtBison
{
public:
    TAstAtLex const* getAstAtLex() const override;
    QString dump() const override;

    TAst const* wrapped = nullptr;
};

} // namespace NS_Orvasco
