/*
 * Parses one value-description cell into the caller's record. `process` frees the previous cell's
 * nodes, takes the cell as UTF-8 bytes, builds a fresh TScanner over it and runs a TGrammar that
 * pulls tokens one at a time through bsn_next_token. Each item read whole goes straight into the
 * record through foundItemNormal or foundItemDefault. Every fault leaves through `fatal`, which
 * throws the message; `process` catches it and returns it, and an allocation failure becomes
 * "syntax error!".
 */
#include <orvasco/bscanmsoexl_enum.h>

#include "cellscan_p.h"

#include <QCoreApplication>

#include <new>

namespace NS_Orvasco {

namespace N_CellEnum {

using namespace N_Cell;

QString syntaxErrorText()
{
    return QCoreApplication::translate("NS_Orvasco::TBscanMsoexl_enum", "syntax error!");
}

QString illegalWordText()
{
    return QCoreApplication::translate("NS_Orvasco::TBscanMsoexl_enum", "iligal word!");
}

// Tokens of the cell: numbers, the characters < > = + - ?, and texts
// "<<...>>" (read in a mode of their own, with line ends dropped).
class TScanner
{
public:
    explicit TScanner(TBscanMsoexl_enum* front)
        : m_feed(front)
    {
    }

    // Blanks are skipped before every token, so "< - 5 >" reads the same as "<-5>". A lone "<" is
    // a token of its own, while "<<" opens a text.
    int next(YYSTYPE* value, YYLTYPE* location)
    {
        *value = nullptr;
        while (isSpace(m_feed.peek()))
            m_feed.get();
        location->first_line = m_feed.line();
        location->first_column = m_feed.col();
        int const c = m_feed.peek();
        int kind = TOK_ILLEGAL;
        if (c == 0) {
            kind = TOK_END;
        } else if (isDigit(c)) {
            return scanNumber(m_feed, value, location);
        } else if (c == '<' && m_feed.peek(1) == '<') {
            m_feed.get();
            m_feed.get();
            kind = scanText(value, location);
        } else if (c == '<' || c == '>' || c == '=' || c == '+' || c == '-' || c == '?') {
            m_feed.get();
            kind = c;
        } else {
            // The unknown character is consumed and reported as TOK_ILLEGAL; the grammar answers
            // "iligal word!" only where an item may begin, and "syntax error!" anywhere else.
            m_feed.get();
        }
        location->last_line = m_feed.line();
        location->last_column = m_feed.col();
        return kind;
    }

private:
    // After "<<": the text up to the first ">>". The end of the cell before
    // it ends the token stream, which no rule accepts there.
    int scanText(YYSTYPE* value, YYLTYPE* location)
    {
        // Lines count from 1 and rows from 0, hence the minus 1.
        TAstCstring* node =
            N_CellBuild::newAstCstring(location->first_line - 1, location->first_column, m_feed.front());
        for (;;) {
            int const c = m_feed.get();
            // No value is set, so the grammar's expect(TOK_TEXT) sees TOK_END and raises a syntax
            // error.
            if (c == 0)
                return TOK_END;
            // A single ">" stays in the text: "<<a>b>>" gives "a>b". For "<<a>>>" the text ends at
            // the first pair and the third ">" is the next token.
            if (c == '>' && m_feed.peek() == '>') {
                m_feed.get();
                *value = node;
                return TOK_TEXT;
            }
            if (c != '\n' && c != '\r')
                N_CellBuild::appendToCstring(char(c), node, m_feed.front());
        }
    }

    TFeed<TBscanMsoexl_enum> m_feed;
};

// The grammar's actions.
[[noreturn]] void bscanmsoexl_enum_illigal_word(TBscanMsoexl_enum* front, YYLTYPE const& at)
{
    front->fatal(at.first_line - 1, at.first_column, illegalWordText());
}

void bscanmsoexl_enum_new_item_normal(TAstNumI64 const* number, TAstCstring const* text, TBscanMsoexl_enum* front)
{
    front->foundItemNormal(number, text);
}

void bscanmsoexl_enum_new_item_default(TAstCstring const* text, TBscanMsoexl_enum* front)
{
    front->foundItemDefault(text);
}

// enum_cell: enum_item, or enum_cell enum_item
// enum_item: "<" cell_number ">" "=" TEXT | "<" "?" ">" "=" TEXT | ILLEGAL
// cell_number: NUM | "+" NUM | "-" NUM
// Read with one token of look-ahead; each item is applied when read whole.
class TGrammar
{
public:
    explicit TGrammar(TBscanMsoexl_enum* front)
        : m_front(front)
    {
    }

    // The do-while asks for at least one item, so an empty cell fails at expect('<') with a syntax
    // error.
    void parse()
    {
        advance();
        do
            item();
        while (m_kind != TOK_END);
    }

private:
    void advance() { m_kind = m_front->bsn_next_token(&m_value, &m_location); }

    [[noreturn]] void syntaxError() const
    {
        m_front->fatal(m_location.first_line - 1, m_location.first_column, syntaxErrorText());
    }

    // The node of the matched token is taken before advance overwrites m_value.
    TAst* expect(int kind)
    {
        if (m_kind != kind)
            syntaxError();
        TAst* const node = m_value;
        advance();
        return node;
    }

    TAstNumI64* cellNumber()
    {
        bool minus = false;
        if (m_kind == '+' || m_kind == '-') {
            minus = m_kind == '-';
            advance();
        }
        auto* number = static_cast<TAstNumI64*>(expect(TOK_NUM));
        if (minus)
            N_CellBuild::setAstNumMinus(number, m_front);
        return number;
    }

    void item()
    {
        // Only checked at the start of an item; inside one, an illegal token fails an expect
        // instead.
        if (m_kind == TOK_ILLEGAL)
            bscanmsoexl_enum_illigal_word(m_front, m_location);
        expect('<');
        if (m_kind == '?') {
            advance();
            expect('>');
            expect('=');
            auto const* text = static_cast<TAstCstring*>(expect(TOK_TEXT));
            bscanmsoexl_enum_new_item_default(text, m_front);
            return;
        }
        TAstNumI64 const* number = cellNumber();
        expect('>');
        expect('=');
        auto const* text = static_cast<TAstCstring*>(expect(TOK_TEXT));
        bscanmsoexl_enum_new_item_normal(number, text, m_front);
    }

    TBscanMsoexl_enum* m_front;
    int m_kind = TOK_END;
    YYSTYPE m_value = nullptr;
    YYLTYPE m_location;
};

} // namespace N_CellEnum

TBscanMsoexl_enum::TBscanMsoexl_enum() = default;

TBscanMsoexl_enum::~TBscanMsoexl_enum()
{
    delete scanner;
}

QString TBscanMsoexl_enum::process(RBscanMsoexlResult_enum* record, QString const& cell)
{
    try {
        initialNewWorking();
        result = record;
        readPos = 0;
        text = cell.toUtf8();
        // The pointer is nulled before `new`, so if allocation throws, the destructor never
        // deletes the freed scanner.
        delete scanner;
        scanner = nullptr;
        scanner = new N_CellEnum::TScanner(this);
        N_CellEnum::TGrammar(this).parse();
    } catch (QString const& error) {
        return error;
    } catch (std::bad_alloc const&) {
        return N_CellEnum::syntaxErrorText();
    }
    return QString();
}

int TBscanMsoexl_enum::flx_next_char()
{
    if (readPos >= text.size())
        return 0;
    // The cast keeps bytes of 0x80 and above as 128 to 255. A zero byte inside the cell reads the
    // same as its end.
    return static_cast<unsigned char>(text.at(readPos++));
}

int TBscanMsoexl_enum::bsn_next_token(YYSTYPE* value, YYLTYPE* location)
{
    return scanner->next(value, location);
}

void TBscanMsoexl_enum::fatal(int, int, QString const& message) const
{
    // Caught by the QString handler in `process`, which returns the message as the result.
    throw message;
}

void TBscanMsoexl_enum::foundItemNormal(TAstNumI64 const* number, TAstCstring const* textNode)
{
    // QMap::insert replaces an existing key, so "<1>=<<a>> <1>=<<b>>" leaves 1 mapped to "b". The
    // key is sign times value, so "<-2>" stores -2.
    result->valueTexts.insert(number->getValue_I64(), textNode->getCstring());
}

void TBscanMsoexl_enum::foundItemDefault(TAstCstring const* textNode)
{
    result->defaultText = textNode->getCstring();
}

} // namespace NS_Orvasco
