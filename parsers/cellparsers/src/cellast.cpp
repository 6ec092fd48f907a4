/*
 * Builds and owns the number, text and wrapper nodes of the cell parsers' syntax trees. Every node
 * is made through made, which registers it with the TUnifyControl before its fields are filled, so
 * initialNewWorking, run at each new parse and in the destructor, frees everything of the last
 * run. An integer node keeps its literal as a 64-bit magnitude with a separate sign that
 * setAstNumMinus sets, and the getters apply the sign only when the value is read.
 */
#include <orvasco/cellast.h>

#include "cellbuild_p.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace NS_Orvasco {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // -1 marks a byte that is no hexadecimal digit, and the caller rejects the literal.
    return -1;
}

// A C integer literal up to 64 bits; false for anything else.
bool parseCInteger(char const* text, quint64* out)
{
    int size = int(std::strlen(text));
    // The suffix: an optional u or U, then up to two l or L.
    int ells = 0;
    // The suffix is stripped from the end, l's first and then one u, so "10ul" and "10ull" are
    // read as 10, while "10lu" keeps a u before the l and fails as a decimal digit.
    while (size > 0 && ells < 2 && (text[size - 1] == 'l' || text[size - 1] == 'L')) {
        --size;
        ++ells;
    }
    if (size > 0 && (text[size - 1] == 'u' || text[size - 1] == 'U'))
        --size;
    if (size < 1)
        return false;
    quint64 v = 0;
    if (size >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        if (size == 2)
            return false;
        for (int i = 2; i < size; ++i) {
            int const d = hexDigit(text[i]);
            // With any of the top four bits set, one more digit would pass 64 bits, so a
            // seventeenth significant hex digit fails.
            if (d < 0 || (v >> 60) != 0)
                return false;
            v = (v << 4) | quint64(d);
        }
        *out = v;
        return true;
    }
    // A leading zero with more digits after it means octal: "010" is 8 and "08" fails at the 8; a
    // lone "0" is decimal.
    quint64 const base = (text[0] == '0' && size > 1) ? 8 : 10;
    quint64 const limit = std::numeric_limits<quint64>::max();
    for (int i = 0; i < size; ++i) {
        char const c = text[i];
        if (c < '0' || quint64(c - '0') >= base)
            return false;
        quint64 const d = quint64(c - '0');
        // Checks that v * base + d still fits: 18446744073709551615 is accepted,
        // 18446744073709551616 is refused.
        if (v > (limit - d) / base)
            return false;
        v = v * base + d;
    }
    *out = v;
    return true;
}

qint64 timesSign(qint64 value, int sign)
{
    // Wraps as two's complement: the smallest value stays itself.
    return sign < 0 ? qint64(quint64(0) - quint64(value)) : value;
}

// A new node in the parser's keeping before anything else can fail, so
// that no failure leaks it.
template <class T>
T* made(TUnifyControl* front)
{
    std::unique_ptr<T> node(new T);
    node->setUnifyControl(front);
    front->appendAst(node.get());
    return node.release();
}

} // namespace

TUnifyControl::TUnifyControl() = default;

TUnifyControl::~TUnifyControl()
{
    initialNewWorking();
}

void TUnifyControl::initialNewWorking()
{
    // The list is cleared after the deletes, so a second call does not delete the same nodes
    // again.
    for (TAst const* node : qAsConst(nodes))
        delete node;
    nodes.clear();
}

void TUnifyControl::appendAst(TAst const* node)
{
    nodes.append(node);
}

TAst::TAst() = default;
TAst::~TAst() = default;

void TAst::setUnifyControl(TUnifyControl* control)
{
    owner = control;
}

void TAst::init() {}

int TAstAtLex::getTkRow() const
{
    return row;
}

int TAstAtLex::getTkCol() const
{
    return col;
}

TAstAtLex const* TAstAtLex::getAstAtLex() const
{
    return this;
}

int TAstAtBison::getTkRow() const
{
    TAstAtLex const* lex = getAstAtLex();
    // A node made by a rule takes the position of the token it points to, and 0 when there is
    // none.
    return lex ? lex->getTkRow() : 0;
}

int TAstAtBison::getTkCol() const
{
    TAstAtLex const* lex = getAstAtLex();
    return lex ? lex->getTkCol() : 0;
}

QString TAstNumVal::dump() const
{
    return text;
}

void TAstNumVal::setText(char const* newText)
{
    text = QString::fromUtf8(newText);
}

void TAstNumI64::setText(char const* newText)
{
    TAstNumVal::setText(newText);
    quint64 v = 0;
    valid = parseCInteger(newText, &v);
    // Literals from 2^63 up are kept as their bit pattern, a negative qint64; an invalid text
    // gives 0.
    value = valid ? qint64(v) : 0;
}

qint64 TAstNumI64::getValue_I64() const
{
    return timesSign(value, sign);
}

double TAstNumI64::getValue_F64() const
{
    return double(getValue_I64());
}

bool TAstNumI64::getValue_I32(int* out) const
{
    quint64 const magnitude = quint64(value);
    // A negative number may reach one more than the positive limit: "2147483648" with sign -1
    // gives -2147483648, with sign 1 it fails.
    if (sign >= 0 ? magnitude > 0x7FFFFFFFu : magnitude > 0x80000000u)
        return false;
    *out = int(timesSign(value, sign));
    return true;
}

void TAstNumF64::setText(char const* newText)
{
    TAstNumVal::setText(newText);
    bool ok = false;
    double const v = QByteArray(newText).toDouble(&ok);
    // A text that does not parse, or parses to an infinity or NaN, gives an invalid node with
    // value 0.
    valid = ok && std::isfinite(v);
    value = valid ? v : 0;
}

double TAstNumF64::getValue_F64() const
{
    return sign < 0 ? -value : value;
}

qint64 TAstNumF64::getValue_I64() const
{
    double const t = std::trunc(value);
    qint64 v = 0;
    // Truncates and then clamps: 3.9 gives 3 (-3 with sign -1), 1e30 gives the largest qint64, and
    // NaN, failing t == t, gives 0.
    if (t >= 9223372036854775808.0)
        v = std::numeric_limits<qint64>::max();
    else if (t < -9223372036854775808.0)
        v = std::numeric_limits<qint64>::min();
    else if (t == t)
        v = qint64(t);
    return timesSign(v, sign);
}

QString TAstCstring::getCstring() const
{
    if (bytes.isNull())
        return QString();
    // The text ends at its first zero byte and is decoded as UTF-8 only when read.
    return QString::fromUtf8(bytes.constData(), int(qstrnlen(bytes.constData(), uint(bytes.size()))));
}

QString TAstCstring::dump() const
{
    return getCstring();
}

TAstAtLex const* TAst_unusing::getAstAtLex() const
{
    // The wrapper has no position of its own and takes the wrapped node's, or none when nothing is
    // wrapped.
    return wrapped ? wrapped->getAstAtLex() : nullptr;
}

QString TAst_unusing::dump() const
{
    return QStringLiteral("<-- unusing -->");
}

namespace N_CellBuild {

TAstCstring* newAstCstring(int row, int col, TUnifyControl* front)
{
    auto* node = made<TAstCstring>(front);
    node->row = row;
    node->col = col;
    node->init();
    return node;
}

TAstNumI64* newAstNumI64(int row, int col, char const* text, TUnifyControl* front)
{
    auto* node = made<TAstNumI64>(front);
    node->row = row;
    node->col = col;
    // The text is set before init, so init sees the parsed value and validity.
    node->setText(text);
    node->init();
    return node;
}

TAstNumF64* newAstNumF64(int row, int col, char const* text, TUnifyControl* front)
{
    auto* node = made<TAstNumF64>(front);
    node->row = row;
    node->col = col;
    node->setText(text);
    node->init();
    return node;
}

TAst_unusing* newAst_unusing(TAst const* wrapped, TUnifyControl* front)
{
    auto* node = made<TAst_unusing>(front);
    node->wrapped = wrapped;
    node->init();
    return node;
}

void appendToCstring(char character, TAstCstring* node, TUnifyControl*)
{
    node->bytes.append(character);
}

void setAstNumMinus(TAstNumVal* node, TUnifyControl*)
{
    // Only the sign changes; the stored value keeps its magnitude.
    node->sign = -1;
}

} // namespace N_CellBuild

} // namespace NS_Orvasco
