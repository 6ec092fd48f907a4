#pragma once

// The DBC scanner: splits the parser's UTF-8 text into tokens, longest match
// first and, among matches of equal length, the earlier rule. A token is a
// view into the text (an integer comes with its value); the syntax-tree node
// of a token that carries a value is made only when the grammar keeps it.
// No input is rejected here: bytes that start no token are skipped.

#include <QByteArray>

#include <QString>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace NS_Nuvarix {

class TAst;
class TDBCParser;

namespace N_Dbc {

enum ETok : int {
    TOK_END = 0,
    // Keywords with a node, in the order of the rules.
    TOK_VERSION,
    TOK_NS,
    TOK_NS_DESC,
    TOK_CM,
    TOK_BA_DEF,
    TOK_BA,
    TOK_VAL,
    TOK_CAT_DEF,
    TOK_CAT,
    TOK_FILTER,
    TOK_BA_DEF_DEF,
    TOK_EV_DATA,
    TOK_ENVVAR_DATA,
    TOK_SGTYPE,
    TOK_SGTYPE_VAL,
    TOK_BA_DEF_SGTYPE,
    TOK_BA_SGTYPE,
    TOK_SIG_TYPE_REF,
    TOK_VAL_TABLE,
    TOK_SIG_GROUP,
    TOK_SIG_VALTYPE,
    TOK_SIGTYPE_VALTYPE,
    TOK_BO_TX_BU,
    TOK_BA_DEF_REL,
    TOK_BA_REL,
    TOK_BA_DEF_DEF_REL,
    TOK_BU_SG_REL,
    TOK_BU_EV_REL,
    TOK_BU_BO_REL,
    TOK_SG_MUL_VAL,
    TOK_BS,
    TOK_BU,
    TOK_BO,
    TOK_SG,
    TOK_EV,
    // The NS_-list kind of the dual keywords, scanned until the NS_ list
    // has been read.
    TOK_NS_CM,
    TOK_NS_BA_DEF,
    TOK_NS_BA,
    TOK_NS_VAL,
    TOK_NS_BA_DEF_DEF,
    TOK_NS_ENVVAR_DATA,
    TOK_NS_SGTYPE,
    TOK_NS_VAL_TABLE,
    TOK_NS_SIG_GROUP,
    TOK_NS_SIG_VALTYPE,
    TOK_NS_BO_TX_BU,
    TOK_NS_BA_DEF_REL,
    TOK_NS_BA_DEF_DEF_REL,
    TOK_NS_SG_MUL_VAL,
    // Keywords without a node.
    TOK_INT,
    TOK_HEX,
    TOK_FLOAT,
    TOK_STRING,
    TOK_ENUM,
    TOK_MUX_M,
    TOK_MUX_VAL,
    TOK_IDENT,
    TOK_INTEGER,
    TOK_REAL,
    TOK_QSTRING,
    TOK_COLON,
    TOK_COMMA,
    TOK_SEMICOLON,
    TOK_LPAREN,
    TOK_RPAREN,
    TOK_LBRACKET,
    TOK_RBRACKET,
    TOK_AT,
    TOK_BAR,
    TOK_MINUS,
    TOK_PLUS,
    // An integer that does not fit 64 bits: no rule of the grammar takes it.
    TOK_BAD_NUMBER,
};

// The statement kind of a dual keyword's NS_-list kind; any other kind
// unchanged.
int statementKind(int kind);

struct RToken
{
    int kind = TOK_END;
    int line = 1;           // 1-based
    int col = 1;            // 0-based
    bool lineStart = false; // no token before it on its line
    bool above = false;     // an integer above the signed 64-bit range
    // The token's bytes in the parser's text; a string literal's content
    // without its quotes, or start -1 when the literal had to be rewritten
    // (escapes, line breaks): then only the scanner's last literal holds it.
    int start = 0;
    int size = 0;
    qint64 value = 0; // an integer's value
};

class TScanner
{
public:
    // Installs the text in the parser and starts at its first byte.
    TScanner(TDBCParser* parser, QByteArray const& text);

    // The next token; at the end of the text the end token, at the
    // position of the token returned last.
    RToken next();

    // The syntax-tree node the token carries, made now and owned by the
    // parser; null for tokens without one. A rewritten string literal must
    // be the token returned last.
    TAst* node(RToken const& token);
    // Makes the nodes of the signs, which every "+" and "-" token shares.
    void makeSignNodes();
    // The token's bytes in the text (not for a rewritten string literal).
    std::string_view bytes(RToken const& token) const
    {
        return std::string_view(m_text + token.start, size_t(token.size));
    }

    // Where the scanner stands: 1-based line, 0-based column.
    int line() const { return m_line; }
    int column() const;

private:
    RToken make(int kind, int col, int start, int size);
    RToken scanString();
    RToken scanNumber();
    RToken scanWord();
    // The token's text (bytes of the parser's text); short texts shared
    // between equal tokens.
    QString textOf(char const* text, int size);
    // An integer token's text, small ones without hashing.
    QString integerText(RToken const& token, char const* bytes);

    TDBCParser* m_parser;
    char const* m_text;
    int m_size;
    int m_line = 1;
    int m_lineStart = 0; // index of the first byte of the current line
    bool m_atLineStart = true;
    int m_lastLine = 1; // location of the token returned last
    int m_lastCol = 1;
    // The shared texts: an open-addressed table (a power of two in size,
    // at most half full) keyed by the bytes in the text.
    struct RText
    {
        char const* bytes = nullptr; // null: a free slot
        int size = 0;
        uint hash = 0;
        QString text;
    };
    std::vector<RText> m_texts;
    int m_textCount = 0;
    TAst* m_signs[2] = {};                     // the shared "+" and "-" nodes
    std::array<QString, 1000> m_smallIntegers; // texts of 0 to 999, made on first use
};

} // namespace N_Dbc
} // namespace NS_Nuvarix
