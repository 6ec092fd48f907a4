/*
 * Splits the parser's text into tokens on demand. next() walks the bytes from the parser's read
 * position, counts lines, skips blanks, comments and stray bytes, and passes literals, numbers and
 * words on to scanString, scanNumber and scanWord; every token is stamped through make.
 * Syntax-tree nodes are built only when node() is asked for one, from short texts interned in an
 * open-addressed table so that equal tokens share one QString. A rewritten string literal lives in
 * the parser's string buffer, so node() must see it before the next literal is scanned.
 */
#include "scanner_p.h"

#include "builders_p.h"
#include "numbers_p.h"

#include <nuvarix/dbcparser.h>

#include <cstring>
#include <string_view>
#include <unordered_map>

#include <QHash>

namespace NS_Nuvarix {
namespace N_Dbc {

namespace {

// One keyword: its spelling and the two kinds it may scan as. The kinds differ only for the dual
// keywords, which have a separate kind inside the NS_ list.
struct RKeyword
{
    char const* text;
    int kind;
    int nsKind; // the NS_-list kind of a dual keyword, else the kind itself
};

RKeyword const keywords[] = {
    {"VERSION", TOK_VERSION, TOK_VERSION},
    {"NS_", TOK_NS, TOK_NS},
    {"NS_DESC_", TOK_NS_DESC, TOK_NS_DESC},
    {"CM_", TOK_CM, TOK_NS_CM},
    {"BA_DEF_", TOK_BA_DEF, TOK_NS_BA_DEF},
    {"BA_", TOK_BA, TOK_NS_BA},
    {"VAL_", TOK_VAL, TOK_NS_VAL},
    {"CAT_DEF_", TOK_CAT_DEF, TOK_CAT_DEF},
    {"CAT_", TOK_CAT, TOK_CAT},
    {"FILTER", TOK_FILTER, TOK_FILTER},
    {"BA_DEF_DEF_", TOK_BA_DEF_DEF, TOK_NS_BA_DEF_DEF},
    {"EV_DATA_", TOK_EV_DATA, TOK_EV_DATA},
    {"ENVVAR_DATA_", TOK_ENVVAR_DATA, TOK_NS_ENVVAR_DATA},
    {"SGTYPE_", TOK_SGTYPE, TOK_NS_SGTYPE},
    {"SGTYPE_VAL_", TOK_SGTYPE_VAL, TOK_SGTYPE_VAL},
    {"BA_DEF_SGTYPE_", TOK_BA_DEF_SGTYPE, TOK_BA_DEF_SGTYPE},
    {"BA_SGTYPE_", TOK_BA_SGTYPE, TOK_BA_SGTYPE},
    {"SIG_TYPE_REF_", TOK_SIG_TYPE_REF, TOK_SIG_TYPE_REF},
    {"VAL_TABLE_", TOK_VAL_TABLE, TOK_NS_VAL_TABLE},
    {"SIG_GROUP_", TOK_SIG_GROUP, TOK_NS_SIG_GROUP},
    {"SIG_VALTYPE_", TOK_SIG_VALTYPE, TOK_NS_SIG_VALTYPE},
    {"SIGTYPE_VALTYPE_", TOK_SIGTYPE_VALTYPE, TOK_SIGTYPE_VALTYPE},
    {"BO_TX_BU_", TOK_BO_TX_BU, TOK_NS_BO_TX_BU},
    {"BA_DEF_REL_", TOK_BA_DEF_REL, TOK_NS_BA_DEF_REL},
    {"BA_REL_", TOK_BA_REL, TOK_BA_REL},
    {"BA_DEF_DEF_REL_", TOK_BA_DEF_DEF_REL, TOK_NS_BA_DEF_DEF_REL},
    {"BU_SG_REL_", TOK_BU_SG_REL, TOK_BU_SG_REL},
    {"BU_EV_REL_", TOK_BU_EV_REL, TOK_BU_EV_REL},
    {"BU_BO_REL_", TOK_BU_BO_REL, TOK_BU_BO_REL},
    {"SG_MUL_VAL_", TOK_SG_MUL_VAL, TOK_NS_SG_MUL_VAL},
    {"BS_", TOK_BS, TOK_BS},
    {"BU_", TOK_BU, TOK_BU},
    {"BO_", TOK_BO, TOK_BO},
    {"SG_", TOK_SG, TOK_SG},
    {"EV_", TOK_EV, TOK_EV},
    {"INT", TOK_INT, TOK_INT},
    {"HEX", TOK_HEX, TOK_HEX},
    {"FLOAT", TOK_FLOAT, TOK_FLOAT},
    {"STRING", TOK_STRING, TOK_STRING},
    {"ENUM", TOK_ENUM, TOK_ENUM},
};

// Every keyword is 3 to 16 capitals and underscores: most names fail
// this before they are hashed.
inline bool mayBeKeyword(char const* word, int size)
{
    // The bounds fit the table: NS_, INT and the other short keywords have 3 bytes, and
    // SIGTYPE_VALTYPE_ has 16.
    if (size < 3 || size > 16)
        return false;
    for (int i = 0; i < size; ++i) {
        uchar const c = uchar(word[i]);
        if (!((c >= 'A' && c <= 'Z') || c == '_'))
            return false;
    }
    return true;
}

using TKeywordMap = std::unordered_map<std::string_view, RKeyword const*>;

TKeywordMap const& keywordMap()
{
    // Built once, on first use; its keys view the table's string literals, which live as long as
    // the program.
    static TKeywordMap const map = [] {
        TKeywordMap m;
        for (RKeyword const& k : keywords) {
            Q_ASSERT(mayBeKeyword(k.text, int(std::strlen(k.text))));
            m.emplace(k.text, &k);
        }
        return m;
    }();
    return map;
}

inline bool isDigit(uchar c)
{
    return c >= '0' && c <= '9';
}

inline bool isHexDigit(uchar c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Names may hold UTF-8 sequences: their bytes stay in the name.
inline bool isWordStart(uchar c)
{
    // Any byte from 0x80 up starts or continues a name, so a UTF-8 letter such as é keeps both of
    // its bytes inside the name.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

inline bool isWordByte(uchar c)
{
    return isWordStart(c) || isDigit(c);
}

} // namespace

// For example, TOK_NS_CM gives TOK_CM, while TOK_CM itself and every non-dual kind come back as
// they are.
int statementKind(int kind)
{
    switch (kind) {
    case TOK_NS_CM: return TOK_CM;
    case TOK_NS_BA_DEF: return TOK_BA_DEF;
    case TOK_NS_BA: return TOK_BA;
    case TOK_NS_VAL: return TOK_VAL;
    case TOK_NS_BA_DEF_DEF: return TOK_BA_DEF_DEF;
    case TOK_NS_ENVVAR_DATA: return TOK_ENVVAR_DATA;
    case TOK_NS_SGTYPE: return TOK_SGTYPE;
    case TOK_NS_VAL_TABLE: return TOK_VAL_TABLE;
    case TOK_NS_SIG_GROUP: return TOK_SIG_GROUP;
    case TOK_NS_SIG_VALTYPE: return TOK_SIG_VALTYPE;
    case TOK_NS_BO_TX_BU: return TOK_BO_TX_BU;
    case TOK_NS_BA_DEF_REL: return TOK_BA_DEF_REL;
    case TOK_NS_BA_DEF_DEF_REL: return TOK_BA_DEF_DEF_REL;
    case TOK_NS_SG_MUL_VAL: return TOK_SG_MUL_VAL;
    default: return kind;
    }
}

TScanner::TScanner(TDBCParser* parser, QByteArray const& text)
    : m_parser(parser)
{
    // Tokens are offsets into parser->text, and every scan moves parser->readPos, so the parser
    // holds both the bytes and the position.
    parser->text = text;
    parser->readPos = 0;
    m_text = parser->text.constData();
    m_size = parser->text.size();
    // A byte-order mark is no name: skipped, its bytes still counted.
    if (m_size >= 3 && std::memcmp(m_text, "\xEF\xBB\xBF", 3) == 0)
        parser->readPos = 3;
}

int TScanner::column() const
{
    return m_parser->readPos - m_lineStart;
}

// Texts longer than 64 bytes are converted every time and not stored; shorter ones are interned,
// keyed by a pointer to their bytes in the parser's text.
QString TScanner::textOf(char const* text, int size)
{
    if (size > 64)
        return QString::fromUtf8(text, size);
    // Keeps the table at most half full. The first call finds no slots and makes 1024; with 1024
    // slots the 512th text still goes in, and the 513th first doubles the table to 2048.
    if (2 * (m_textCount + 1) > int(m_texts.size())) {
        // Twice the room, every text in its new place.
        std::vector<RText> old(std::max<size_t>(1024, 2 * m_texts.size()));
        old.swap(m_texts);
        size_t const mask = m_texts.size() - 1;
        for (RText& entry : old) {
            if (!entry.bytes)
                continue;
            // Rehashing reuses the stored hash, and the new table is at most a quarter full, so
            // probing soon finds a free slot.
            size_t i = entry.hash & mask;
            while (m_texts[i].bytes)
                i = (i + 1) & mask;
            m_texts[i] = std::move(entry);
        }
    }
    uint const hash = qHashBits(text, size_t(size));
    size_t const mask = m_texts.size() - 1;
    // Linear probing stops at an equal text or at a free slot; the check above leaves at least one
    // slot free, so the loop always ends.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        RText& entry = m_texts[i];
        if (!entry.bytes) {
            entry.bytes = text;
            entry.size = size;
            entry.hash = hash;
            entry.text = QString::fromUtf8(text, size);
            ++m_textCount;
            return entry.text;
        }
        // A match needs the same hash, the same length and the same bytes; an equal hash alone can
        // come from a different text.
        if (entry.hash == hash && entry.size == size && std::memcmp(entry.bytes, text, size_t(size)) == 0)
            return entry.text;
    }
}

QString TScanner::integerText(RToken const& token, char const* bytes)
{
    // Decimal, below 1000 and without leading zeros: the text follows
    // from the value.
    if (token.above || token.value < 0 || token.value >= qint64(m_smallIntegers.size()) || token.size > 3 ||
        (token.size > 1 && bytes[0] == '0'))
        return textOf(bytes, token.size);
    // For example, 42 uses slot 42, whose text is made from the bytes once. 007, 0x1 and 1000 fail
    // the test above and go through textOf, so they keep their written form.
    QString& text = m_smallIntegers[size_t(token.value)];
    if (text.isNull())
        text = QString::fromLatin1(bytes, token.size);
    return text;
}

// The line is the scanner's current one, so a literal that spans lines carries the line of its
// closing quote.
RToken TScanner::make(int kind, int col, int start, int size)
{
    RToken token;
    token.kind = kind;
    token.line = m_line;
    token.col = col;
    token.start = start;
    token.size = size;
    // Only the first token after a line break is a line start; clearing the flag here means the
    // later tokens on that line are not.
    token.lineStart = m_atLineStart;
    m_atLineStart = false;
    m_lastLine = m_line;
    m_lastCol = col;
    return token;
}

RToken TScanner::next()
{
    int& pos = m_parser->readPos;
    while (pos < m_size) {
        uchar const c = uchar(m_text[pos]);
        int const col = pos - m_lineStart;
        switch (c) {
        case '\n':
            ++pos;
            ++m_line;
            m_lineStart = pos;
            m_atLineStart = true;
            continue;
        case ':': return make(TOK_COLON, col, pos++, 1);
        case ',': return make(TOK_COMMA, col, pos++, 1);
        case ';': return make(TOK_SEMICOLON, col, pos++, 1);
        case '(': return make(TOK_LPAREN, col, pos++, 1);
        case ')': return make(TOK_RPAREN, col, pos++, 1);
        case '[': return make(TOK_LBRACKET, col, pos++, 1);
        case ']': return make(TOK_RBRACKET, col, pos++, 1);
        case '@': return make(TOK_AT, col, pos++, 1);
        case '|': return make(TOK_BAR, col, pos++, 1);
        case '-': return make(TOK_MINUS, col, pos++, 1);
        case '+': return make(TOK_PLUS, col, pos++, 1);
        case '"': return scanString();
        case '/':
            if (pos + 1 < m_size && m_text[pos + 1] == '/') {
                // A comment runs to the end of the line; the newline counts.
                pos += 2;
                while (pos < m_size && m_text[pos] != '\n')
                    ++pos;
                continue;
            }
            ++pos;
            continue;
        case '.':
            if (pos + 1 < m_size && isDigit(uchar(m_text[pos + 1])))
                return scanNumber();
            ++pos;
            continue;
        default:
            if (isDigit(c))
                return scanNumber();
            if (isWordStart(c))
                return scanWord();
            // Blanks, control bytes (a zero byte too) and the rest.
            ++pos;
            continue;
        }
    }
    // The end keeps the place of the last token, or the start place 1, 1.
    RToken end;
    end.kind = TOK_END;
    end.line = m_lastLine;
    end.col = m_lastCol;
    // True when only line breaks followed the last token, or when the text held no token at all.
    end.lineStart = m_atLineStart;
    end.start = pos;
    return end;
}

TAst* TScanner::node(RToken const& token)
{
    int const row = token.line - 1;
    char const* const bytes = m_text + token.start;
    switch (token.kind) {
    case TOK_INTEGER:
        return N_DbcBuild::newAstNumN64(row, token.col, integerText(token, bytes), token.value, token.above, m_parser);
    case TOK_REAL:
        return N_DbcBuild::newAstNumF64(row, token.col, textOf(bytes, token.size), bytes, token.size, m_parser);
    case TOK_QSTRING:
        // A rewritten literal (start -1) exists only in the parser's string buffer, which the next
        // rewritten literal clears, so its node has to be made first.
        return N_DbcBuild::newAstCstring(
            row, token.col, token.start < 0 ? QString::fromUtf8(m_parser->stringBuffer) : textOf(bytes, token.size),
            m_parser);
    case TOK_MINUS:
    case TOK_PLUS:
        // A sign has no position: one node of each serves the run.
        makeSignNodes();
        return m_signs[token.kind == TOK_MINUS];
    case TOK_MUX_M:
    case TOK_MUX_VAL:
    case TOK_IDENT: return N_DbcBuild::newAstFlag(row, token.col, textOf(bytes, token.size), m_parser);
    default:
        // Keywords carry a node, the type words and the punctuation none.
        if (token.kind >= TOK_VERSION && token.kind <= TOK_NS_SG_MUL_VAL)
            return N_DbcBuild::newAstFlag(row, token.col, textOf(bytes, token.size), m_parser);
        // Type words (TOK_INT to TOK_ENUM), punctuation, the end token and TOK_BAD_NUMBER reach
        // this point.
        return nullptr;
    }
}

void TScanner::makeSignNodes()
{
    if (m_signs[0])
        return;
    m_signs[0] = N_DbcBuild::newAst_value_type('+', m_parser);
    m_signs[1] = N_DbcBuild::newAst_value_type('-', m_parser);
}

RToken TScanner::scanString()
{
    int& pos = m_parser->readPos;
    ++pos; // the opening quote
    // Most literals are their bytes as written: a view into the text.
    int const contentStart = pos;
    while (pos < m_size) {
        char const c = m_text[pos];
        // The fast path stops at any byte that would change the text: a quote ends it, a backslash
        // or line break needs rewriting, and a zero byte is dropped.
        if (c == '"' || c == '\\' || c == '\n' || c == '\0')
            break;
        ++pos;
    }
    if (pos < m_size && m_text[pos] == '"') {
        int const col = pos - m_lineStart;
        ++pos;
        // The token views the content between the quotes; its column is that of the closing quote.
        return make(TOK_QSTRING, col, contentStart, pos - 1 - contentStart);
    }
    QByteArray& buffer = m_parser->stringBuffer;
    buffer.clear();
    buffer.append(m_text + contentStart, pos - contentStart);
    while (pos < m_size) {
        // Plain bytes in one run.
        int runStart = pos;
        while (pos < m_size) {
            char const c = m_text[pos];
            if (c == '"' || c == '\\' || c == '\n' || c == '\0')
                break;
            ++pos;
        }
        if (pos > runStart)
            buffer.append(m_text + runStart, pos - runStart);
        if (pos >= m_size)
            break;
        char const c = m_text[pos];
        if (c == '"') {
            int const col = pos - m_lineStart;
            ++pos;
            // Start -1 marks text that is held in the buffer. The size is the rewritten length:
            // the written a\"b (four bytes) is stored as a"b, with size 3.
            return make(TOK_QSTRING, col, -1, buffer.size());
        }
        if (c == '\\') {
            // Only a backslash before a quote is an escape, and it gives the quote alone; any
            // other backslash is kept, so \n stays two bytes.
            if (pos + 1 < m_size && m_text[pos + 1] == '"') {
                buffer.append('"');
                pos += 2;
            } else {
                buffer.append('\\');
                ++pos;
            }
            continue;
        }
        // The line count follows the literal's line breaks, but m_atLineStart is left unchanged,
        // so a token after the closing quote is no line start.
        if (c == '\n') {
            // A line break of the text stays in it (a CR before it does not).
            if (buffer.endsWith('\r'))
                buffer.chop(1);
            buffer.append('\n');
            ++pos;
            ++m_line;
            m_lineStart = pos;
            continue;
        }
        ++pos; // a zero byte is skipped
    }
    // An unterminated literal ends with the text.
    return next();
}

RToken TScanner::scanNumber()
{
    int& pos = m_parser->readPos;
    int const start = pos;
    int const col = pos - m_lineStart;
    auto exponentEnd = [this](int at) {
        // e or E, an optional sign, one or more digits; the end, or -1.
        if (at >= m_size || (m_text[at] != 'e' && m_text[at] != 'E'))
            return -1;
        int i = at + 1;
        if (i < m_size && (m_text[i] == '+' || m_text[i] == '-'))
            ++i;
        if (i >= m_size || !isDigit(uchar(m_text[i])))
            return -1;
        while (i < m_size && isDigit(uchar(m_text[i])))
            ++i;
        return i;
    };

    bool hex = false;
    // Hex is taken only when a hex digit follows 0x. For 0x alone, or 0xG, the digit 0 is read,
    // and the x that follows makes the text rescan as the name 0x or 0xG.
    if (m_text[pos] == '0' && pos + 2 < m_size && (m_text[pos + 1] == 'x' || m_text[pos + 1] == 'X') &&
        isHexDigit(uchar(m_text[pos + 2]))) {
        hex = true;
        pos += 2;
        while (pos < m_size && isHexDigit(uchar(m_text[pos])))
            ++pos;
    } else {
        while (pos < m_size && isDigit(uchar(m_text[pos])))
            ++pos;
        bool real = false;
        // A point joins the number only before a digit (1.5) or before an exponent (1.e2). In 1.x
        // the number ends at 1, and next() then skips the point.
        if (pos + 1 < m_size && m_text[pos] == '.' && isDigit(uchar(m_text[pos + 1]))) {
            pos += 1;
            while (pos < m_size && isDigit(uchar(m_text[pos])))
                ++pos;
            real = true;
        } else if (pos < m_size && m_text[pos] == '.' && exponentEnd(pos + 1) >= 0) {
            // "1.e2": a point without digits after it, then the exponent.
            pos += 1;
        }
        // An exponent alone also makes a real, as in 1e5. In 1e there are no exponent digits, so
        // the e is left to run on as a word, and 1e becomes a name.
        int const e = exponentEnd(pos);
        if (e >= 0) {
            pos = e;
            real = true;
        }
        if (pos < m_size && isWordStart(uchar(m_text[pos])) && !real) {
            // Digits that run on into a word are a name ("0_COUNTER").
            pos = start;
            return scanWord();
        }
        if (real)
            return make(TOK_REAL, col, start, pos - start);
    }
    RToken token = make(TOK_INTEGER, col, start, pos - start);
    // For example, 18446744073709551616 (2^64) fails here and scans as a real, while a hex text
    // with more than 16 significant digits becomes TOK_BAD_NUMBER.
    if (!parseInteger(m_text + start, pos - start, token.value, token.above))
        // A decimal integer beyond 64 bits reads as a real.
        token.kind = hex ? TOK_BAD_NUMBER : TOK_REAL;
    return token;
}

RToken TScanner::scanWord()
{
    int& pos = m_parser->readPos;
    int const start = pos;
    int const col = pos - m_lineStart;
    while (pos < m_size && isWordByte(uchar(m_text[pos])))
        ++pos;
    int const size = pos - start;
    char const* word = m_text + start;

    // Only a word that starts with a capital can be M or a keyword.
    if (uchar(word[0]) >= 'A' && uchar(word[0]) <= 'Z') {
        if (size == 1 && word[0] == 'M')
            return make(TOK_MUX_M, col, start, size);
        if (mayBeKeyword(word, size)) {
            auto const it = keywordMap().find(std::string_view(word, size_t(size)));
            if (it != keywordMap().end()) {
                RKeyword const* k = it->second;
                // A dual keyword scans as its NS_-list kind while isNsOver() is false; for every
                // other keyword the two kinds are the same.
                return make(m_parser->isNsOver() ? k->kind : k->nsKind, col, start, size);
            }
        }
    } else if (word[0] == 'm' && size > 1) {
        // An m followed only by digits, such as m0 or m12, is a multiplexer value; a lone m, or
        // m1x, is a name.
        int i = 1;
        while (i < size && isDigit(uchar(word[i])))
            ++i;
        if (i == size)
            return make(TOK_MUX_VAL, col, start, size);
    }
    return make(TOK_IDENT, col, start, size);
}

} // namespace N_Dbc
} // namespace NS_Nuvarix
